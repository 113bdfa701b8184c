/*
 * Finds or creates the display's gamma helper window from its storyboard definition, files a newly
 * made controller per display, and flips the alpha of the window's dot.
 */
#include "engine/GammaHelperWindow.hpp"

#include "engine/GammaViewController.hpp"
#include "engine/WindowControllerStore.hpp"
#include "foundation/StoryboardWindow.hpp"
#include "platform/appkit/Window.hpp"

namespace noctavo {

void refreshGammaWindow(DisplayID id, const ScreenPtr& primaryMirrorScreen) {
    auto screen = screenForDisplayID(id);
    // Falls back to the given screen when the kept screen list has none for this display.
    if (!screen) {
        screen = primaryMirrorScreen;
    }
    if (!screen) {
        return;
    }
    WindowControllerPtr slot = windowController(id, WindowKind::gamma);
    // The raw pointer taken before the call shows afterwards whether createWindow put a new
    // controller into the slot.
    const auto* stored = slot.get();
    kelvara::createWindow("gammaWindowController", slot,
                          {.screen = screen,
                           .show = true,
                           .backgroundColor = platform::appkit::Color::clear(),
                           .level = platform::appkit::WindowLevel::screenSaver,
                           .fillScreen = false,
                           .stationary = true});
    if (slot.get() != stored) { // a controller made now is filed; one found there stays
        setWindowController(id, WindowKind::gamma, slot);
    }
    auto window = slot ? slot->window() : nullptr;
    auto gamma =
        window ? std::dynamic_pointer_cast<GammaViewController>(window->contentViewController())
               : nullptr;
    if (gamma && gamma->dot) {
        // The alpha toggles between 0 and 0.1, so each call makes a real change to the dot before
        // it is marked for redrawing.
        gamma->dot->setAlphaValue(gamma->dot->alphaValue() == 0 ? 0.1 : 0);
        gamma->dot->setNeedsDisplay(true);
    }
}

} // namespace noctavo
