#pragma once

#include "platform/appkit/Appearance.hpp"
#include "platform/displays/DisplayTypes.hpp"
#include "platform/displays/Geometry.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::appkit {

// What the window server knows of one window of this application while it is on screen.
struct WindowState {
    int number = 0;
    int level = 0;
    Rect frame{}; // bottom-left global
    double alpha = 1;
    bool ignoresMouseEvents = false;
    int sharingType = 1;
    uint64_t orderStamp = 0; // later stamps lie in front within a level
};

// One screen as the window server lays it out.
struct ScreenLayout {
    displays::DisplayID displayID = 0;
    Rect frameTopLeft{}; // global top-left
    double menuBarHeight = 0;
    double dockHeight = 0;
    std::string name;
    bool describesScreenNumber = true;
};

// Window presentation: the window server's side of this application's windows, screens,
// pointer and appearance. The implementation of this build comes with the linked backend.
class WindowServer {
public:
    static WindowServer& shared();
    virtual ~WindowServer() = default;

    // Screens in order; the first is the primary screen.
    virtual std::vector<ScreenLayout> screenLayouts() = 0;
    // The pointer in bottom-left global coordinates.
    virtual Point pointerLocation() = 0;
    virtual Appearance systemAppearance() = 0;

    // The window is on screen with these attributes (new or changed).
    virtual void present(const WindowState& state) = 0;
    // The window is off screen.
    virtual void withdraw(int windowNumber) = 0;
    // This application's windows on screen, front to back.
    virtual std::vector<int> windowList() = 0;
};

} // namespace platform::appkit
