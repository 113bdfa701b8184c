// The curve-point reader on arbitrary text: a point it accepts must write back to text that
// reads as the same point.
#include "engine/SplineMapping.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto point = noctavo::SplineMapping::fromJSONText(text);
    if (!point) {
        return 0;
    }
    const auto written = point->jsonText();
    const auto again = written ? noctavo::SplineMapping::fromJSONText(*written) : std::nullopt;
    if (!again || again->average != point->average || again->target != point->target) {
        std::abort();
    }
    return 0;
}
