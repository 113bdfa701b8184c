/*
 * Tests the delegate's showNotification, which puts a heading line, the lines and optional yes/no
 * buttons on a card and reports the chosen button to a callback. card() reaches the hosting view
 * of the delegate's notification panel, so lookups by text and frame see what is currently shown.
 * record() gathers each choice in order.
 */
#include "platform/appkit/Screen.hpp"
#include "platform/ui/HostingView.hpp"
#include "tests/app-frame/FrameFixture.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kelvara::testing {
namespace {

// A launched delegate showing notifications; the card's own view host takes the keys.
class ShowNotification : public FrameTest {
protected:
    std::vector<bool> choices;
    std::function<void(bool)> record() {
        return [this](bool yes) { choices.push_back(yes); };
    }

    platform::ui::ViewHost& card() {
        const auto& panel = delegate->notifications()->panel();
        EXPECT_NE(panel, nullptr);
        auto hosting = std::dynamic_pointer_cast<platform::ui::HostingView>(panel->contentView());
        EXPECT_NE(hosting, nullptr);
        // Updating first makes find and frameOf see the content that was just set; the checks are
        // EXPECT rather than ASSERT because this function returns a reference.
        hosting->host().update();
        return hosting->host();
    }
    bool shown() {
        const auto& panel = delegate->notifications()->panel();
        return panel && panel->isVisible();
    }
    // A key-down event with the command modifier and nothing else.
    static platform::input::InputEvent commandKey(uint16_t keyCode) {
        platform::input::InputEvent event;
        event.keyCode = keyCode;
        event.modifierFlags = platform::input::modifier::command;
        return event;
    }
};

TEST_F(ShowNotification, TheTitleLeadsAsAHeadingLine) {
    launch();
    delegate->showNotification("Update", {"Restart now"}, std::nullopt, std::nullopt, 1000,
                               nullptr);
    ASSERT_TRUE(shown());
    auto& host = card();
    ASSERT_NE(host.find("# Update"), nullptr);
    ASSERT_NE(host.find("Restart now"), nullptr);
    // In the host's coordinates, the heading ends before the line begins, with 0.01 of slack.
    EXPECT_LT(host.frameOf("# Update")->maxY(), host.frameOf("Restart now")->minY() + 0.01);
    delegate->showNotification("", {"Restart now"}, std::nullopt, std::nullopt, 1000, nullptr);
    EXPECT_EQ(card().find("# Update"), nullptr) << "an empty title adds no heading";
    EXPECT_NE(card().find("Restart now"), nullptr);
}

TEST_F(ShowNotification, WithoutButtonsTheActionIsNeverCalled) {
    launch();
    delegate->showNotification("News", {"Nothing to decide"}, std::nullopt, std::nullopt, 1000,
                               record());
    auto& host = card();
    // With no buttons, neither command key is handled, and a click at the card's centre calls
    // nothing.
    EXPECT_FALSE(host.keyDown(commandKey(36)));
    EXPECT_FALSE(host.keyDown(commandKey(49)));
    const auto size = host.size();
    host.mouseDown({size.width / 2, size.height / 2});
    host.mouseUp({size.width / 2, size.height / 2});
    advance(1000);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(choices.empty());
}

TEST_F(ShowNotification, TheButtonsReachTheActionUntilTheCardCloses) {
    launch();
    delegate->showNotification("Apply?", {}, "Yes", "No", 5000, record());
    // With both buttons present, each key reaches the action in order, the first key giving true
    // and the second false; the card then stays up until closeNotification.
    EXPECT_TRUE(card().keyDown(commandKey(36)));
    EXPECT_TRUE(card().keyDown(commandKey(49)));
    EXPECT_EQ(choices, (std::vector<bool>{true, false}));
    delegate->closeNotification();
    EXPECT_FALSE(shown());
    EXPECT_NE(delegate->notifications()->panel(), nullptr) << "the closed panel is kept";
}

} // namespace
} // namespace kelvara::testing
