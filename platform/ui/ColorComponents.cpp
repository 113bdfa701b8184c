/*
 * Turns a view colour into the device RGB components of the window layer. The colour is resolved
 * in a named appearance, or in the application's current one, and is refused when any component is
 * not a finite number.
 */
#include "platform/ui/ColorComponents.hpp"

#include "platform/appkit/Application.hpp"

#include <cmath>

namespace platform::ui {

std::optional<appkit::Color> deviceComponents(const Color& color, std::string_view appearanceName) {
    const RGBA c = color.resolve(appearanceName);
    if (!std::isfinite(c.red) || !std::isfinite(c.green) || !std::isfinite(c.blue) ||
        !std::isfinite(c.alpha)) {
        return std::nullopt;
    }
    return appkit::Color{c.red, c.green, c.blue, c.alpha};
}

std::optional<appkit::Color> deviceComponents(const Color& color) {
    // The appearance name is read again at every call, so the result follows appearance changes.
    return deviceComponents(color, appkit::Application::shared().effectiveAppearance().name);
}

} // namespace platform::ui
