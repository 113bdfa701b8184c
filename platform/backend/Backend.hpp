#pragma once

namespace platform::displays {
class DisplayServices;
}
namespace platform::appkit {
class WindowServer;
class UserNotificationCenter;
} // namespace platform::appkit
namespace platform::capture {
class ScreenCapture;
}
namespace platform::keyboard {
class HotKeySystem;
class KeyboardLayoutService;
} // namespace platform::keyboard

namespace platform::backend {

// The implementations behind the platform's seams, installed in one place: the program
// installs the simulated desktop's at start, and the tests install theirs before any test
// runs. Each seam's shared() answers from the installed backend; using a seam before a backend
// is installed stops the process.
struct Backend {
    displays::DisplayServices* displayServices = nullptr;
    appkit::WindowServer* windowServer = nullptr;
    keyboard::HotKeySystem* hotKeySystem = nullptr;
    keyboard::KeyboardLayoutService* keyboardLayouts = nullptr;
    capture::ScreenCapture* screenCapture = nullptr;
    appkit::UserNotificationCenter* userNotifications = nullptr;
};

// Main thread, before any seam is used. Every seam must be given; a backend that leaves one
// out stops the process.
void install(const Backend& backend);

} // namespace platform::backend
