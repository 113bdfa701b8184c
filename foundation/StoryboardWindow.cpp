/*
 * Builds window controllers from the main storyboard and prepares their windows on the main
 * thread, following a WindowSetup. prepare applies the placement, level, background and overlay
 * settings, and createWindow then decides whether to show the window. makeTransition and noShadow
 * supply ready-made animation and shadow values.
 */
#include "foundation/StoryboardWindow.hpp"

#include "foundation/Dispatch.hpp"
#include "platform/appkit/Storyboard.hpp"

namespace kelvara {

using namespace platform::appkit;

namespace {

void prepare(Window& window, const WindowSetup& setup) {
    if (const auto& screen = setup.screen) {
        // The window moves to the screen's origin first. With fillScreen it then takes the whole
        // frame, which replaces that move.
        window.setFrameOrigin(screen->frame().origin);
        if (setup.fillScreen) {
            window.setFrame(screen->frame(), false);
        }
    }
    window.setLevel(setup.level);
    window.setOpaque(false);
    window.setBackgroundColor(setup.backgroundColor);
    // These settings are applied only when stationary is set. A window prepared without it keeps
    // whatever collection, sharing and mouse settings it already had.
    if (setup.stationary) {
        window.setCollectionBehavior(kOverlayCollectionBehavior);
        window.setSharingType(SharingType::none);
        window.setIgnoresMouseEvents(true);
        window.setAccessibilityRole(AccessibilityRole::popover);
        window.setAccessibilitySubrole(AccessibilityRole::unknownSubrole);
    }
}

} // namespace

void createWindow(const std::string& identifier, std::shared_ptr<WindowController>& controller,
                  const WindowSetup& setup) {
    // The lambda captures the slot by reference, so its result is visible to the caller once
    // mainThread returns.
    mainThread([&] {
        auto storyboard = Storyboard::mainStoryboard();
        if (!storyboard) {
            return;
        }
        // A controller already in the slot is reused. If the instantiated controller is not a
        // WindowController, the slot stays empty.
        if (!controller) {
            controller = std::dynamic_pointer_cast<WindowController>(
                storyboard->instantiateController(identifier));
            if (!controller) {
                return;
            }
        }
        auto window = controller->window();
        if (!window) {
            return;
        }
        prepare(*window, setup);
        if (setup.show) {
            // Windows that cannot become key skip showWindow. Every window that is to be shown is
            // still ordered front.
            if (window->canBecomeKeyWindow()) {
                controller->showWindow();
            }
            window->orderFrontRegardless();
        }
    });
}

Transition makeTransition(std::string type, std::string subtype, TimingFunctionPtr timingFunction,
                          double duration, float startProgress, float endProgress) {
    Transition transition;
    transition.duration = duration;
    transition.type = std::move(type);
    transition.subtype = std::move(subtype);
    transition.startProgress = startProgress;
    transition.endProgress = endProgress;
    transition.timingFunction = std::move(timingFunction);
    return transition;
}

const Shadow& noShadow() {
    // The shadow is allocated on the heap and never freed, so the returned reference stays valid
    // during static destruction as well.
    static const auto* shadow = new Shadow{Color::clear(), {0, 0}, 0};
    return *shadow;
}

} // namespace kelvara
