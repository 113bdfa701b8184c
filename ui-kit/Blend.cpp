#include "ui-kit/Blend.hpp"

#include <cmath>

namespace kelvara {

platform::ui::Color blend(const platform::ui::Color& towards, const platform::ui::Color& from,
                          double fraction) {
    if (!std::isfinite(fraction)) {
        return from; // no blend can be made: keep the starting colour
    }
    return from.blended(fraction, towards);
}

} // namespace kelvara
