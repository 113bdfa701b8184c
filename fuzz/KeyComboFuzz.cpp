// A key combination's coded form built from arbitrary bytes: reading it never crashes, and a
// combination it gives encodes to a form that decodes to the same combination.
#include "fuzz/FuzzInput.hpp"
#include "hotkeys/tavrel/KeyCombo.hpp"

#include <cstdint>
#include <cstdlib>

using namespace tavrel;

namespace {

const char* const kKeys[] = {"key", "modifiers", "doubledModifiers", "keyCode", "QWERTYKeyCode"};

CodedForm formFrom(FuzzInput& input) {
    CodedForm form;
    while (input.remainingBytes() > 0 && form.size() < 8) {
        const char* key = input.pick(kKeys);
        switch (input.readIntegralInRange(0, 2)) {
        case 0:
            form[key] = input.readBool();
            break;
        case 1:
            form[key] = input.readIntegral<int64_t>();
            break;
        default:
            form[key] = input.readString(16);
        }
    }
    return form;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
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
