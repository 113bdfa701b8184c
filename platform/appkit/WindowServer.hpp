#pragma once

#include "platform/appkit/Appearance.hpp"
#include "platform/displays/DisplayTypes.hpp"
#include "platform/displays/Geometry.hpp"
#include "platform/render/Canvas.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::appkit {

// What one drawing of a window changed of the drawing before it: the areas, in the window's
// own points (none when all of it may have), and the drawing's number (a window's drawings
// count up by one).
struct WindowChange {
    uint64_t drawing = 0;
    std::optional<std::vector<Rect>> areas;
};

// What a compositor that keeps its last picture tells a window it draws again, and asks of it.
struct Recomposition {
    // The number of the window's drawing at which `behind` held the same pixels, when known.
    std::optional<uint64_t> behindUnchangedSince;
    // Asked once the window's drawing is made and before it is put down, with what it
    // changed: answers the device pixels to put it down within (everywhere when none).
    std::function<std::optional<std::vector<render::PixelBox>>(const WindowChange&)> limit;
};

// The pixels of one window as the application draws them for the window server.
class WindowContent {
public:
    virtual ~WindowContent() = default;
    // Draws the window (background and content, at its opacity) into the canvas, in the
    // window's own top-left points, touching no pixel that the window's frame does not cover
    // (the compositor relies on it). `behind` is what the desktop shows under the window so
    // far, with the window's top-left corner at `originInBehind`. A compositor that keeps its
    // last picture says so through `again`. Main thread only.
    virtual void drawContent(render::Canvas& canvas, const render::Image& behind,
                             Point originInBehind, const Recomposition& again) const = 0;
};

// What the window server knows of one window of this application while it is on screen.
struct WindowState {
    int number = 0;
    int level = 0;
    Rect frame{}; // bottom-left global
    double alpha = 1;
    bool ignoresMouseEvents = false;
    int sharingType = 1;
    uint64_t orderStamp = 0; // later stamps lie in front within a level
    std::weak_ptr<const WindowContent> content;
};

// One screen as the window server lays it out.
struct ScreenLayout {
    displays::DisplayID displayID = 0;
    Rect frameTopLeft{}; // global top-left
    double menuBarHeight = 0;
    double dockHeight = 0;
    std::string name;
    bool describesScreenNumber = true;
    bool operator==(const ScreenLayout&) const = default;
};

// Window presentation, a seam: the window server's side of this application's windows,
// screens, pointer and appearance. The installed backend provides it.
class WindowServer {
public:
    static WindowServer& shared();
    virtual ~WindowServer() = default;

    // Any thread. Screens in order; the first is the primary screen.
    virtual std::vector<ScreenLayout> screenLayouts() = 0;
    // Any thread. The pointer in bottom-left global coordinates.
    virtual Point pointerLocation() = 0;
    // Any thread.
    virtual Appearance systemAppearance() = 0;

    // Main thread. The window is on screen with these attributes (new or changed); the
    // server draws it through its content when it composites.
    virtual void present(const WindowState& state) = 0;
    // Main thread. The window is off screen.
    virtual void withdraw(int windowNumber) = 0;
    // Any thread. This application's windows on screen, front to back.
    virtual std::vector<int> windowList() = 0;
};

} // namespace platform::appkit
