// Hashids from arbitrary bytes: decoding any text never crashes (a text that is no hash still
// decodes to some list), and numbers within the algorithm's limits encode to a text that
// decodes back to them.
#include "foundation/Hashids.hpp"
#include "fuzz/FuzzInput.hpp"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kelvara::Hashids plain("");
    static const kelvara::Hashids salted("this is my salt", 8);
    FuzzInput input(data, size);
    const auto& hashids = input.readBool() ? plain : salted;
    hashids.decode(input.readString(64));
    std::vector<int64_t> numbers;
    while (input.remainingBytes() > 0 && numbers.size() < 8) {
        numbers.push_back(input.readIntegralInRange<int64_t>(0, (int64_t{1} << 53) - 1));
    }
    if (!numbers.empty() && hashids.decode(hashids.encode(numbers)) != numbers) {
        std::abort();
    }
    return 0;
}
