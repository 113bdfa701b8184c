/*
 * Shows a display's brightness overlay. The shared OSD state is filled first, then the display's
 * filed OSD window controller is found, or made once and filed, and its window is shown on the
 * display's screen.
 */
#include "engine/BrightnessOSDView.hpp"
#include "engine/Display.hpp"
#include "engine/WindowControllerStore.hpp"
#include "foundation/OSDWindow.hpp"
#include "platform/displays/DisplayTypes.hpp"

namespace noctavo {

void Display::showOSD(const std::string& image, float value, const std::string& text,
                      std::optional<platform::ui::Color> color, double glowRadius) {
    // The overlay view was made from this same state object, so these fields are set before the
    // window is looked up or shown.
    osdState_->image = image;
    osdState_->value = value;
    osdState_->text = text;
    osdState_->color = color;
    osdState_->glowRadius = glowRadius;

    auto controller = windowController(id_, WindowKind::osd);
    // A controller is made only the first time; it is filed per display ID and window kind, so
    // later calls reuse it.
    if (!controller) {
        // Not released when closed, so a closed display can show again.
        auto window =
            kelvara::OSDWindow::create(platform::ui::View(BrightnessOSDView{osdState_}),
                                       {.releasedWhenClosed = false,
                                        .level = platform::displays::kShieldingWindowLevel,
                                        .allSpaces = true,
                                        .screenshotsAllowed = true,
                                        .screen = screenForDisplayID(id_),
                                        .allowsMouse = false});
        controller = window->wc();
        setWindowController(id_, WindowKind::osd, controller);
    }
    // The cast yields null when there is no controller, no window, or a window that is not an OSD
    // window, and then nothing is shown.
    auto window =
        std::dynamic_pointer_cast<kelvara::OSDWindow>(controller ? controller->window() : nullptr);
    if (window) {
        // Fading begins at 2000, well before the close at 3050.
        window->show({.closeAfter = 3050,
                      .fadeAfter = 2000,
                      .bottomOffset = 140.0,
                      .screen = screenForDisplayID(id_),
                      .fadeDuration = 1.0});
    }
}

} // namespace noctavo
