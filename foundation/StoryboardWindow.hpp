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

// Makes the main storyboard's window controller of that identifier into the slot (or reuses
// the one already there) and prepares its window: placed on the screen (filling it when
// asked), at the level, not opaque over the background colour; as an overlay it is on every
// space, left out of screen captures, click-through and announced as a popover; shown when
// asked. Runs on the main thread, waiting for it when called elsewhere.
void createWindow(const std::string& identifier,
                  std::shared_ptr<platform::appkit::WindowController>& controller,
                  const std::shared_ptr<platform::appkit::Screen>& screen, bool show,
                  platform::appkit::Color backgroundColor, int level, bool fillScreen,
                  bool overlay);

// A transition with these settings.
platform::appkit::Transition makeTransition(std::string type, std::string subtype,
                                            platform::appkit::TimingFunctionPtr timingFunction,
                                            double duration, float startProgress,
                                            float endProgress);

// A shadow that draws nothing: clear, no offset, no blur.
const platform::appkit::Shadow& noShadow();

} // namespace kelvara
