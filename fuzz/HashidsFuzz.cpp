// Hashids from arbitrary bytes: decoding any text never crashes (a text that is no hash still
// decodes to some list), and numbers within the algorithm's limits encode to a text that
// decodes back to them.
#include "foundation/Hashids.hpp"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kelvara::Hashids plain("");
    static const kelvara::Hashids salted("this is my salt", 8);
    FuzzedDataProvider input(data, size);
    const auto& hashids = input.ConsumeBool() ? plain : salted;
    hashids.decode(input.ConsumeRandomLengthString(64));
    std::vector<int64_t> numbers;
    while (input.remaining_bytes() > 0 && numbers.size() < 8) {
        numbers.push_back(input.ConsumeIntegralInRange<int64_t>(0, (int64_t{1} << 53) - 1));
    }
    if (!numbers.empty() && hashids.decode(hashids.encode(numbers)) != numbers) {
        std::abort();
    }
    return 0;
}
