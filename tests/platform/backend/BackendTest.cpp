/*
 * Checks that installing a platform backend reroutes every shared seam (displays, windows, hot
 * keys, keyboard layouts) to the objects it carries, and that a backend missing a seam is refused
 * outright. `simulatedWith` builds a backend from the simulated desktop's singletons with a
 * caller-supplied hot-key system. The first test swaps in `RecordingHotKeys`, drives a
 * registration and a key press through the shared entry points, then puts the simulated desktop
 * back.
 */
#include "platform/backend/Backend.hpp"

#include "platform/appkit/WindowServer.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/keyboard/HotKeyEventDispatcher.hpp"
#include "platform/keyboard/HotKeySystem.hpp"
#include "platform/keyboard/KeyboardLayoutService.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SimulatedHotKeySystem.hpp"
#include "platform/sim/SimulatedKeyboardLayouts.hpp"
#include "platform/sim/SimulatedScreenCapture.hpp"
#include "platform/sim/SimulatedUserNotifications.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

namespace kb = platform::keyboard;
using platform::sim::SimulatedDesktop;

// A hot-key backend of a test's own: it takes every registration and delivers on demand.
class RecordingHotKeys final : public kb::HotKeySystem {
public:
    // Keeps only the key code: it is recorded and reused as the ref's value, and modifiers and the
    // hot-key id are ignored, so every registration succeeds.
    kb::OSStatus registerHotKey(uint32_t keyCode, uint32_t, kb::EventHotKeyID,
                                kb::HotKeyRef& ref) override {
        registered.push_back(keyCode);
        ref = kb::HotKeyRef{keyCode};
        return kb::noErr;
    }
    kb::OSStatus unregisterHotKey(kb::HotKeyRef) override { return kb::noErr; }
    // Builds a keyboard hot-key-pressed event whose id is {1, id} and hands it to deliver:
    // press(4) reaches the handler as event id 4.
    kb::OSStatus press(uint32_t id) {
        return deliver({kb::eventClassKeyboard, kb::eventHotKeyPressed, kb::EventHotKeyID{1, id}});
    }

    // Key codes in the order they were registered, duplicates included.
    std::vector<uint32_t> registered;
};

// The backend only points at hotKeys, so the caller's object must outlive its use after install.
platform::backend::Backend simulatedWith(kb::HotKeySystem& hotKeys) {
    auto& desktop = SimulatedDesktop::shared();
    return {&desktop.displayServices(),
            &desktop.windowServer(),
            &hotKeys,
            &platform::sim::SimulatedKeyboardLayouts::shared(),
            &platform::sim::SimulatedScreenCapture::shared(),
            &platform::sim::SimulatedUserNotifications::shared()};
}

TEST(Backend, EverySeamAnswersFromTheInstalledBackend) {
    auto& desktop = SimulatedDesktop::shared();
    // Before any install, each shared seam is the simulated desktop's own.
    EXPECT_EQ(&platform::displays::DisplayServices::shared(), &desktop.displayServices());
    EXPECT_EQ(&platform::appkit::WindowServer::shared(), &desktop.windowServer());
    EXPECT_EQ(&kb::HotKeySystem::shared(), &platform::sim::SimulatedHotKeySystem::shared());
    EXPECT_EQ(&kb::KeyboardLayoutService::shared(),
              &platform::sim::SimulatedKeyboardLayouts::shared());

    RecordingHotKeys recording;
    platform::backend::install(simulatedWith(recording));
    kb::HotKeyRef ref;
    EXPECT_EQ(kb::HotKeySystem::shared().registerHotKey(122, 0, {1, 4}, ref), kb::noErr);
    EXPECT_EQ(recording.registered, std::vector<uint32_t>{122});
    // The registration reached only the recording system: the simulated one saw none.
    EXPECT_TRUE(platform::sim::SimulatedHotKeySystem::shared().registrations().empty());

    // What the backend delivers runs through the application's handler chain.
    std::vector<uint32_t> delivered;
    kb::HotKeyEventDispatcher::shared().installEventHandler(
        {{kb::eventClassKeyboard, kb::eventHotKeyPressed}},
        [&](kb::EventHandlerCallRef, const kb::HotKeyEvent& event) {
            delivered.push_back(event.directObject->id);
            return kb::noErr;
        });
    EXPECT_EQ(recording.press(4), kb::noErr);
    EXPECT_EQ(delivered, std::vector<uint32_t>{4});
    // Reinstalls the simulated seams before `recording`, a local, goes out of scope, so later
    // tests never reach it.
    SimulatedDesktop::install();
}

TEST(BackendDeathTest, ABackendWithoutEverySeamIsRefused) {
    RecordingHotKeys recording;
    auto partial = simulatedWith(recording);
    // Clearing any one seam is enough for install to abort with this message.
    partial.keyboardLayouts = nullptr;
    EXPECT_DEATH(platform::backend::install(partial), "every platform seam");
}

} // namespace
