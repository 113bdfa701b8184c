/*
 * Provides the shared constant truth-value bindings, a view of an integer binding as a float that
 * clamps what it writes, and two small text helpers.
 */
#include "foundation/Bindings.hpp"

#include <cmath>
#include <limits>

namespace kelvara {

Binding<bool> trueBinding() {
    // The static is built once, on first call, with thread-safe initialisation; each call then
    // returns a copy.
    static const Binding<bool> shared = Binding<bool>::constant(true);
    return shared;
}

Binding<bool> falseBinding() {
    static const Binding<bool> shared = Binding<bool>::constant(false);
    return shared;
}

Binding<float> asFloat(const Binding<int64_t>& binding) {
    return Binding<float>([binding] { return static_cast<float>(binding.get()); },
                          [binding](const float& value) {
                              if (std::isnan(value)) {
                                  return;
                              }
                              // std::round takes halves away from zero, so 2.5 writes 3 and -2.5
                              // writes -3.
                              const double rounded = std::round(static_cast<double>(value));
                              // As a double this constant is 2^63, since 2^63-1 has no exact
                              // double. Any rounded value at or past it would overflow the cast,
                              // so 1e19 writes the maximum.
                              constexpr double top = 9223372036854775807.0;
                              if (rounded >= top) {
                                  binding.set(std::numeric_limits<int64_t>::max());
                              } else if (rounded <= -top) {
                                  binding.set(std::numeric_limits<int64_t>::min());
                              } else {
                                  binding.set(static_cast<int64_t>(rounded));
                              }
                          });
}

std::shared_ptr<platform::ui::ParagraphStyle> centeredParagraphStyle() {
    auto style = std::make_shared<platform::ui::ParagraphStyle>();
    style->setAlignment(platform::ui::ParagraphAlignment::center);
    return style;
}

platform::ui::Text zeroText() {
    return platform::ui::Text(std::string());
}

} // namespace kelvara
