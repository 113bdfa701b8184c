/*
 * Defines the gamma helper window's content and registers the two borderless window definitions
 * the engine creates by name from the storyboard.
 */
#include "engine/GammaViewController.hpp"

#include "platform/appkit/Window.hpp"
#include "platform/appkit/WindowController.hpp"

namespace noctavo {

using platform::Rect;
namespace StyleMask = platform::appkit::StyleMask;
using platform::appkit::View;
using platform::appkit::Window;
using platform::appkit::WindowController;

void GammaViewController::loadView() {
    auto view = std::make_shared<View>(Rect::make(0, 0, 8, 8));
    // A 2×2 dot centred in the 8×8 view, starting invisible; the helper window toggles its alpha
    // later.
    dot = std::make_shared<View>(Rect::make(3, 3, 2, 2));
    dot->setAlphaValue(0);
    view->addSubview(dot);
    setView(view);
}

void registerEngineWindows(platform::appkit::Storyboard& storyboard) {
    storyboard.registerController("gammaWindowController", [] {
        auto window = std::make_shared<Window>(Rect::make(0, 0, 8, 8), StyleMask::borderless);
        window->setContentViewController(std::make_shared<GammaViewController>());
        return WindowController::make(window);
    });
    // The shade window gets a plain 100×100 content view and no content view controller.
    storyboard.registerController("shadeWindowController", [] {
        auto window = std::make_shared<Window>(Rect::make(0, 0, 100, 100), StyleMask::borderless);
        window->setContentView(std::make_shared<View>(Rect::make(0, 0, 100, 100)));
        return WindowController::make(window);
    });
}

} // namespace noctavo
