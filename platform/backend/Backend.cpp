/*
 * Publishes the installed backend through one atomic pointer and routes each seam's shared() to
 * that seam's member. install checks that every seam is set, copies the backend into a deque that
 * is never freed, then publishes the copy's address. seam reads it and stops the process when
 * nothing is installed.
 */
#include "platform/backend/Backend.hpp"

#include "platform/appkit/UserNotificationCenter.hpp"
#include "platform/appkit/WindowServer.hpp"
#include "platform/capture/ScreenCapture.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/keyboard/HotKeySystem.hpp"
#include "platform/keyboard/KeyboardLayoutService.hpp"
#include "platform/runtime/Precondition.hpp"

#include <atomic>
#include <deque>
#include <mutex>

namespace platform::backend {

namespace {

// Seams are used from any thread; the installed backend is published once, whole.
std::atomic<const Backend*> installed{nullptr};

// Every backend ever installed, kept for the life of the process: another thread may still
// be using the one a later install replaced.
std::deque<Backend>& everyInstalled() {
    // A deque never moves existing elements when one is appended, so pointers to earlier backends
    // stay valid.
    static auto* backends = new std::deque<Backend>();
    return *backends;
}

// Takes a pointer to one Backend member, so each seam's shared() is a single call naming its
// field.
template <class Seam>
Seam& seam(Seam* Backend::*member) {
    // Acquire pairs with install's release store, so the reader sees the backend's members fully
    // written.
    const Backend* backend = installed.load(std::memory_order_acquire);
    precondition(backend != nullptr, "a platform seam was used before a backend was installed");
    return *(backend->*member);
}

} // namespace

void install(const Backend& backend) {
    precondition(backend.displayServices && backend.windowServer && backend.hotKeySystem &&
                     backend.keyboardLayouts && backend.screenCapture && backend.userNotifications,
                 "a backend must provide every platform seam");
    // Serialises concurrent installs, since appending to the deque is not thread-safe.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // The backend is copied, so the caller's struct need not outlive the call; only the seams it
    // points to must.
    installed.store(&everyInstalled().emplace_back(backend), std::memory_order_release);
}

} // namespace platform::backend

namespace platform {

displays::DisplayServices& displays::DisplayServices::shared() {
    return backend::seam(&backend::Backend::displayServices);
}

appkit::WindowServer& appkit::WindowServer::shared() {
    return backend::seam(&backend::Backend::windowServer);
}

keyboard::HotKeySystem& keyboard::HotKeySystem::shared() {
    return backend::seam(&backend::Backend::hotKeySystem);
}

keyboard::KeyboardLayoutService& keyboard::KeyboardLayoutService::shared() {
    return backend::seam(&backend::Backend::keyboardLayouts);
}

capture::ScreenCapture& capture::ScreenCapture::shared() {
    return backend::seam(&backend::Backend::screenCapture);
}

appkit::UserNotificationCenter& appkit::UserNotificationCenter::current() {
    return backend::seam(&backend::Backend::userNotifications);
}

} // namespace platform
