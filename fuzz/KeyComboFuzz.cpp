// A key combination's coded form built from arbitrary bytes: reading it never crashes, and a
// combination it gives encodes to a form that decodes to the same combination.
#include "hotkeys/tavrel/KeyCombo.hpp"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

using namespace tavrel;

namespace {

const char* const kKeys[] = {"key", "modifiers", "doubledModifiers", "keyCode", "QWERTYKeyCode"};

CodedForm formFrom(FuzzedDataProvider& input) {
    CodedForm form;
    while (input.remaining_bytes() > 0 && form.size() < 8) {
        const char* key = input.PickValueInArray(kKeys);
        switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
            form[key] = input.ConsumeBool();
            break;
        case 1:
            form[key] = input.ConsumeIntegral<int64_t>();
            break;
        default:
            form[key] = input.ConsumeRandomLengthString(16);
        }
    }
    return form;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto form = formFrom(input);
    std::optional<KeyCombo> combo = KeyCombo::fromArchive(form);
    try {
        combo = KeyCombo::decode(form);
    } catch (const std::exception&) {
        // a form the decoder refuses: that is its documented failure
    }
    if (combo && KeyCombo::decode(combo->encode()) != *combo) {
        std::abort();
    }
    return 0;
}
