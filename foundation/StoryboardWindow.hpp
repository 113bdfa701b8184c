#pragma once

#include "platform/appkit/Color.hpp"
#include "platform/appkit/Layer.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/appkit/Shadow.hpp"
#include "platform/appkit/WindowController.hpp"

#include <memory>
#include <string>

namespace kelvara {

// The collection behaviour of overlay windows: on all spaces, stationary, outside the window
// cycle, never full screen, never tiled (4689).
inline constexpr uint64_t kOverlayCollectionBehavior =
    platform::appkit::CollectionBehavior::canJoinAllSpaces |
    platform::appkit::CollectionBehavior::stationary |
    platform::appkit::CollectionBehavior::ignoresCycle |
    platform::appkit::CollectionBehavior::fullScreenNone |
    platform::appkit::CollectionBehavior::fullScreenDisallowsTiling;

// How `createWindow` prepares a storyboard window.
struct WindowSetup {
    std::shared_ptr<platform::appkit::Screen> screen{}; // moved to its origin when given
    bool show = false;
    platform::appkit::Color backgroundColor = platform::appkit::Color::clear();
    int level = 0;
    bool fillScreen = false; // the window takes the screen's whole frame
    // On every space, stationary, left out of screen captures, click-through and announced
    // as a popover.
    bool stationary = false;
};

// Makes the main storyboard's window controller of that identifier into the slot (or reuses
// the one already there) and prepares its window as the setup says, not opaque over the
// background colour; shows it when asked. Runs on the main thread, waiting for it when
// called elsewhere.
void createWindow(const std::string& identifier,
                  std::shared_ptr<platform::appkit::WindowController>& controller,
                  const WindowSetup& setup);

// A transition with these settings.
platform::appkit::Transition makeTransition(std::string type, std::string subtype,
                                            platform::appkit::TimingFunctionPtr timingFunction,
                                            double duration, float startProgress,
                                            float endProgress);

// A shadow that draws nothing: clear, no offset, no blur.
const platform::appkit::Shadow& noShadow();

} // namespace kelvara
