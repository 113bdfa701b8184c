/*
 * Expands the shared colour list into one definition per accessor, each of which asks the platform
 * for its system colour on every call.
 */
#include "ui-kit/SystemPalette.hpp"

namespace kelvara::systemPalette {

#define KELVARA_DEFINE_SYSTEM_COLOR(name, platformName)                                            \
    platform::ui::Color name() {                                                                   \
        return platform::ui::Color::system(platform::ui::SystemColor::platformName);               \
    }
KELVARA_SYSTEM_COLORS(KELVARA_DEFINE_SYSTEM_COLOR)
#undef KELVARA_DEFINE_SYSTEM_COLOR

std::vector<platform::ui::Color> alternatingContentBackgroundColors() {
    // Forwards to the platform and returns its list as given.
    return platform::ui::alternatingContentBackgroundColors();
}

} // namespace kelvara::systemPalette
