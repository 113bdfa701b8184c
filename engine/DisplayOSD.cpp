#include "engine/BrightnessOSDView.hpp"
#include "engine/Display.hpp"
#include "engine/WindowControllerStore.hpp"
#include "foundation/OSDWindow.hpp"
#include "platform/displays/DisplayTypes.hpp"

namespace noctavo {

void Display::showOSD(const std::string& image, float value, const std::string& text,
                      std::optional<platform::ui::Color> color, double glowRadius) {
    osdState->image = image;
    osdState->value = value;
    osdState->text = text;
    osdState->color = color;
    osdState->glowRadius = glowRadius;

    if (!windowController(id, WindowKind::osd)) {
        // Not released when closed, so a closed display can show again.
        auto window =
            kelvara::OSDWindow::create(platform::ui::View(BrightnessOSDView{osdState}), false,
                                       platform::displays::kShieldingWindowLevel, true, true,
                                       screenForDisplayID(id), std::nullopt, false);
        setWindowController(id, WindowKind::osd, window->wc());
    }
    auto controller = windowController(id, WindowKind::osd);
    auto window =
        std::dynamic_pointer_cast<kelvara::OSDWindow>(controller ? controller->window() : nullptr);
    if (window) {
        window->show(std::nullopt, 3050, 2000, std::nullopt, 140.0, false, std::nullopt,
                     std::nullopt, std::nullopt, screenForDisplayID(id), false, 1.0);
    }
}

} // namespace noctavo
