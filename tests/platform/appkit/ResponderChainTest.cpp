/*
 * Drives key equivalents through the shared Application with a simulated keyboard and checks who
 * performs each menu selector. SetUp installs an Edit menu, activates the application, counts
 * terminations and registers a Recorder as the delegate responder. Each typed key is run until the
 * executor is idle before anything is checked. The tests show the key window being asked before
 * the delegate and terminate: reaching the application. They also show no equivalents while the
 * application is inactive, or for keys without Command or with extra modifiers.
 */
#include "platform/appkit/ResponderChain.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"

#include <gtest/gtest.h>

namespace platform::appkit {
namespace {

using keyboard::LayoutKey;
using keyboard::ModifierKey;

// Records the actions it is asked to perform; answers only those it knows.
class Recorder final : public ActionResponder {
public:
    explicit Recorder(std::vector<std::string> known) : known_(std::move(known)) {}
    // Returning false for an action it does not know lets the action go on to the next responder.
    bool tryToPerform(const std::string& action, const void*) override {
        if (std::find(known_.begin(), known_.end(), action) == known_.end())
            return false;
        performed.push_back(action);
        return true;
    }
    std::vector<std::string> performed;

private:
    std::vector<std::string> known_;
};

// It is both a window and a responder, so once it is key it is asked first; it answers only copy:.
class KeyWindow final : public Window, public ActionResponder {
public:
    KeyWindow() : Window(Rect::make(0, 0, 100, 100)) {}
    bool tryToPerform(const std::string& action, const void*) override {
        if (action != "copy:")
            return false;
        performed.push_back(action);
        return true;
    }
    std::vector<std::string> performed;
};

MenuPtr editMenu() {
    auto edit = std::make_shared<Menu>();
    edit->title = "Edit";
    // The uppercase Z is what Shift with Command types, which is how redo: is reached in the first
    // test.
    for (auto [title, selector, key] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"Close Window", "hidePopover:", "w"},
             {"Copy", "copy:", "c"},
             {"Undo", "undo:", "z"},
             {"Redo", "redo:", "Z"},
             {"Quit", "terminate:", "q"}}) {
        MenuItem item;
        item.title = title;
        item.keyEquivalent = key;
        item.selector = selector;
        edit->items.push_back(item);
    }
    auto main = std::make_shared<Menu>();
    MenuItem top;
    top.title = "Edit";
    top.submenu = edit;
    main->items.push_back(top);
    return main;
}

class ResponderChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::shared().setMainMenu(editMenu());
        Application::shared().activate(true);
        Application::shared().setTerminationHandler([this] { ++terminations; });
        setApplicationDelegateResponder(delegate);
    }
    // The Application is shared across tests, so it is left inactive for the next one.
    void TearDown() override { Application::shared().deactivate(); }
    void type(LayoutKey key, std::vector<ModifierKey> modifiers) {
        sim::SimulatedKeyboard::shared().press(key, modifiers);
        // Runs queued work until idle so the action has been dispatched before the test checks.
        runtime::ExecutorDriver::shared().runUntilIdle();
    }
    std::shared_ptr<Recorder> delegate =
        std::make_shared<Recorder>(std::vector<std::string>{"hidePopover:", "undo:", "redo:"});
    int terminations = 0;
};

// With no key window each equivalent falls to the delegate, and either Command key works.
TEST_F(ResponderChainTest, KeyEquivalentsReachTheDelegateWhenNoWindowIsKey) {
    type(LayoutKey::w, {ModifierKey::leftCommand});
    type(LayoutKey::z, {ModifierKey::leftCommand});
    type(LayoutKey::z, {ModifierKey::leftShift, ModifierKey::rightCommand});
    EXPECT_EQ(delegate->performed, (std::vector<std::string>{"hidePopover:", "undo:", "redo:"}));
}

TEST_F(ResponderChainTest, KeysWithoutCommandOrWithExtraModifiersAreNoEquivalents) {
    type(LayoutKey::w, {});
    type(LayoutKey::w, {ModifierKey::leftCommand, ModifierKey::leftOption});
    type(LayoutKey::z, {ModifierKey::leftShift});
    EXPECT_TRUE(delegate->performed.empty());
}

TEST_F(ResponderChainTest, TheKeyWindowIsAskedBeforeTheDelegate) {
    auto window = std::make_shared<KeyWindow>();
    window->makeKeyAndOrderFront();
    ASSERT_EQ(Application::shared().keyWindow(), window);
    type(LayoutKey::c, {ModifierKey::leftCommand});
    type(LayoutKey::w, {ModifierKey::leftCommand});
    EXPECT_EQ(window->performed, std::vector<std::string>{"copy:"});
    EXPECT_EQ(delegate->performed, std::vector<std::string>{"hidePopover:"});
    window->close();
}

// Neither the delegate nor a window knows terminate:, so the application's termination handler
// runs once. An action nobody performs makes sendAction return false.
TEST_F(ResponderChainTest, TerminateFallsThroughToTheApplication) {
    type(LayoutKey::q, {ModifierKey::leftCommand});
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(sendAction("paste:", nullptr));
}

TEST_F(ResponderChainTest, AnInactiveApplicationGetsNoKeyEquivalents) {
    Application::shared().deactivate();
    type(LayoutKey::w, {ModifierKey::leftCommand});
    EXPECT_TRUE(delegate->performed.empty());
}

} // namespace
} // namespace platform::appkit
