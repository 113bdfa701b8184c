/*
 * Tests that a button given a keyboard shortcut runs its action on a key-down whose key code and
 * modifiers match, ahead of any key responder, and only while the button is enabled and still in
 * the tree. Each test builds a ViewHost, calls update() before sending events, then feeds events
 * through keyDown and checks both the action log and the flag keyDown returns. Replacing the root
 * view must drop a removed button's shortcut and send the key to the newest action. A shortcut
 * must not stop the button from answering the mouse.
 */
#include "platform/ui/UI.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace platform::ui {
namespace {

namespace mod = input::modifier;

// Builds a bare key event; fields not set here keep InputEvent's defaults, and the type is
// key-down unless a case asks for key-up.
input::InputEvent key(uint16_t keyCode, input::ModifierFlags flags,
                      input::EventType type = input::EventType::keyDown) {
    input::InputEvent event;
    event.type = type;
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    return event;
}

// Two shortcut buttons side by side that log which one ran.
View twoButtons(std::vector<std::string>& log, bool disabled = false) {
    // The No button holds command-space and Yes holds command-return. disabled applies to the
    // whole stack, so both shortcuts go quiet together. The lambdas capture log by reference, so
    // it must outlive the host.
    return HStack(
               {Button(
                    Text("No"), [&log] { log.push_back("no"); }, KeyboardShortcut::commandSpace()),
                Button(
                    Text("Yes"), [&log] { log.push_back("yes"); },
                    KeyboardShortcut::commandReturn())})
        .disabled(disabled);
}

TEST(KeyboardShortcut, OnlyTheExactKeyAndModifiersPressTheButton) {
    constexpr uint16_t returnKey = 36;
    constexpr uint16_t spaceKey = 49;
    constexpr uint16_t aKey = 0;
    struct Case {
        const char* name;
        input::InputEvent event;
        std::vector<std::string> expected;
    };
    // An empty expectation means no button ran and keyDown must return false. An extra shift or
    // control, a different key, a missing command or a key-up all fail to match. The left-command
    // device bit and caps lock do not prevent a match.
    const std::vector<Case> cases = {
        {"command-return", key(returnKey, mod::command), {"yes"}},
        {"command-space", key(spaceKey, mod::command), {"no"}},
        {"with the device bit", key(returnKey, mod::command | mod::leftCommandDevice), {"yes"}},
        {"caps lock on", key(spaceKey, mod::command | mod::capsLock), {"no"}},
        {"return alone", key(returnKey, 0), {}},
        {"space alone", key(spaceKey, 0), {}},
        {"command-shift-return", key(returnKey, mod::command | mod::shift), {}},
        {"control-return", key(returnKey, mod::control), {}},
        {"command-a", key(aKey, mod::command), {}},
        {"key up", key(returnKey, mod::command, input::EventType::keyUp), {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        // A fresh log and host for each case, so one case's press cannot leak into the next.
        ViewHost host(twoButtons(log));
        host.update();
        const bool taken = host.keyDown(c.event);
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_EQ(taken, !c.expected.empty()) << c.name;
    }
}

TEST(KeyboardShortcut, ComesBeforeTheKeyResponderAndLeavesItTheRest) {
    std::vector<std::string> log;
    ViewHost host(twoButtons(log));
    host.update();
    // owner only supplies an address to register the responder under.
    int owner = 0;
    host.setKeyResponder(&owner, [&log](const input::InputEvent& e) {
        log.push_back("responder " + std::to_string(e.keyCode));
    });
    // Command-return goes to the Yes button and not to the responder; plain return falls through
    // to the responder, and both calls report the event as taken.
    EXPECT_TRUE(host.keyDown(key(36, mod::command)));
    EXPECT_TRUE(host.keyDown(key(36, 0)));
    EXPECT_EQ(log, (std::vector<std::string>{"yes", "responder 36"}));
}

TEST(KeyboardShortcut, ADisabledButtonIgnoresItsShortcut) {
    std::vector<std::string> log;
    ViewHost host(twoButtons(log, true));
    host.update();
    // Neither shortcut runs, and keyDown reports both as not taken.
    EXPECT_FALSE(host.keyDown(key(36, mod::command)));
    EXPECT_FALSE(host.keyDown(key(49, mod::command)));
    EXPECT_TRUE(log.empty());
}

TEST(KeyboardShortcut, LeavesWithItsButtonAndFollowsTheNewestAction) {
    std::vector<std::string> log;
    const auto inColumn = [](View content) { return VStack({std::move(content)}); };
    ViewHost host(inColumn(twoButtons(log)));
    host.update();
    // The new tree has plain text where the No button was and a new Yes button with a different
    // action; after update, command-space must find nothing and command-return must reach the
    // newer closure.
    host.setRootView(
        inColumn(HStack({Text("No"), Button(
                                         Text("Yes"), [&log] { log.push_back("newer"); },
                                         KeyboardShortcut::commandReturn())})));
    host.update();
    EXPECT_FALSE(host.keyDown(key(49, mod::command))) << "the removed button still answers";
    EXPECT_TRUE(host.keyDown(key(36, mod::command)));
    EXPECT_EQ(log, (std::vector<std::string>{"newer"}));
    host.setRootView(inColumn(Text("nothing")));
    host.update();
    EXPECT_FALSE(host.keyDown(key(36, mod::command)));
}

TEST(KeyboardShortcut, TheButtonStillAnswersTheMouse) {
    std::vector<std::string> log;
    ViewHost host(
        Button(
            Text("Yes"), [&log] { log.push_back("yes"); }, KeyboardShortcut::commandReturn())
            .frame(100, 100));
    host.update();
    // A press and release at the centre of the 100 by 100 frame run the action once.
    host.mouseDown({50, 50});
    host.mouseUp({50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"yes"}));
}

} // namespace
} // namespace platform::ui
