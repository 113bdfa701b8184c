#pragma once

#include "platform/displays/DisplayTypes.hpp"
#include "platform/displays/Geometry.hpp"

#include <vector>

namespace testsupport {

// The displays plugged into the simulated desktop now.
std::vector<platform::displays::DisplayID> pluggedDisplays();
// Unplugs every display but those kept, taking back the wallpapers they were given.
void unplugDisplaysBut(const std::vector<platform::displays::DisplayID>& kept);

// Puts the simulated desktop back as it found it when it goes: every display plugged
// meanwhile is unplugged, with the wallpaper it was given (the application hears of it on the
// run loop, which then runs until idle), and the pointer returns to where it was. A fixture holds
// one as its first member, so that it goes after everything the test built on the displays; a test
// without a fixture holds one before it plugs anything.
class DesktopScope {
public:
    DesktopScope();
    ~DesktopScope();
    DesktopScope(const DesktopScope&) = delete;
    DesktopScope& operator=(const DesktopScope&) = delete;

private:
    std::vector<platform::displays::DisplayID> displays_;
    platform::Point pointer_;
};

} // namespace testsupport
