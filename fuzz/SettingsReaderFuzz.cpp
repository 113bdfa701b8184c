// The settings file reader on arbitrary text: it must never crash, and whatever it reads
// must write back to text that reads as the same values.
#include "platform/defaults/DomainText.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace platform::defaults;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto reading = readDomainText(text);
    if (!reading) {
        return 0;
    }
    const auto written = domainText(reading->values);
    if (!written) {
        std::abort(); // read values that cannot be written back
    }
    const auto again = readDomainText(*written);
    if (!again || again->values != reading->values || !again->dropped.empty()) {
        std::abort(); // the written text does not read back as the same values
    }
    return 0;
}
