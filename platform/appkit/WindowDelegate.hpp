#pragma once

#include "platform/notify/Notification.hpp"

namespace platform::appkit {

class Window;

// What a window tells its delegate. The same events are also posted on the default
// notification centre, with the window as the object.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual void windowDidBecomeKey(const notify::Notification&) {}
    virtual void windowDidBecomeMain(const notify::Notification&) {}
    virtual void windowDidResignKey(const notify::Notification&) {}
    virtual void windowWillClose(const notify::Notification&) {}
    virtual void windowDidResize(const notify::Notification&) {}
    virtual void windowDidMove(const notify::Notification&) {}
    virtual bool windowShouldClose(Window&) { return true; }
};

} // namespace platform::appkit
