#pragma once

#include "platform/appkit/Screen.hpp"
#include "platform/displays/DisplayTypes.hpp"
#include "platform/reactive/Cancellable.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace kelvara {

// The screens, kept between changes of the screen configuration. Taking the screens from the
// window server makes a new description of every screen, and a brightness-key press asks
// which screen each display has until one holds the pointer; so the lookups on such paths
// walk this kept list instead. It is taken anew on first use after a display
// reconfiguration, a screen-parameter change or a wake, and whenever `refresh` is called
// (the display list's rebuild does). Main thread only, except `invalidate`.
class ScreenList {
public:
    using ScreenPtr = std::shared_ptr<platform::appkit::Screen>;

    static ScreenList& shared();
    ScreenList(const ScreenList&) = delete;
    ScreenList& operator=(const ScreenList&) = delete;

    // The screens in the window server's order, the primary screen first.
    const std::vector<ScreenPtr>& screens();
    // The first screen whose device description names this display; none when none does.
    ScreenPtr forDisplayID(platform::displays::DisplayID id);
    // Takes the list anew now.
    void refresh();
    // The next use takes the list anew. Any thread.
    void invalidate() { stale_ = true; }

private:
    ScreenList();

    std::atomic<bool> stale_{true};
    std::vector<ScreenPtr> screens_;
    platform::reactive::CancellableSet observers_;
};

} // namespace kelvara
