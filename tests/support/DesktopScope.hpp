#pragma once

#include "platform/appkit/Appearance.hpp"
#include "platform/displays/DisplayTypes.hpp"
#include "platform/displays/Geometry.hpp"

#include <cstdint>
#include <vector>

namespace testsupport {

// What a test changes of the simulated desktop.
struct DesktopState {
    std::vector<platform::displays::DisplayID> displays;
    std::vector<int32_t> otherApplications; // process ids
    platform::appkit::Appearance appearance;
    platform::Point pointer;
    bool displayQueriesFail = false; // a test injected an error
    // Displays given a wallpaper of their own, plugged or not: one given to a display that went
    // since would show on the next display of its identity.
    std::vector<platform::displays::DisplayID> wallpapered;

    static DesktopState now();
    // Puts the desktop back to this state: the displays plugged since are unplugged, the
    // wallpapers given since taken back, the other applications started since quit, the appearance
    // and the pointer return and no display query answers an injected error. The run loop then
    // runs what the application makes of that.
    void restore() const;
};

// Unplugs every display but those kept.
void unplugDisplaysBut(const std::vector<platform::displays::DisplayID>& kept);

// Puts the simulated desktop back as it found it when it goes. A fixture holds one as a member
// before the ones built on the desktop, so that it goes after them; a test without a fixture
// holds one before it changes anything.
class DesktopScope {
public:
    DesktopScope() : found_(DesktopState::now()) {}
    ~DesktopScope() { found_.restore(); }
    DesktopScope(const DesktopScope&) = delete;
    DesktopScope& operator=(const DesktopScope&) = delete;

private:
    DesktopState found_;
};

} // namespace testsupport
