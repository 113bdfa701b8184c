#pragma once

#include "platform/appkit/Controller.hpp"
#include "platform/appkit/Window.hpp"

namespace platform::appkit {

// Owns one window and shows and closes it.
class WindowController : public Controller, public std::enable_shared_from_this<WindowController> {
public:
    WindowController() = default;
    static std::shared_ptr<WindowController> make(WindowPtr window);

    const WindowPtr& window() const { return window_; }
    // The controller becomes the window's controller; nothing sets the window to nothing
    // but this call with an absent window.
    void setWindow(WindowPtr window);
    // Orders the window front and makes it key when it can become key.
    virtual void showWindow();
    void close();

private:
    WindowPtr window_;
};

using WindowControllerPtr = std::shared_ptr<WindowController>;

} // namespace platform::appkit
