/*
 * Tests the notification panel, which shows a view in a panel at the top right of the main
 * screen's visible frame for a given delay and then closes it. After closing it keeps the panel
 * object, but the panel's window controller no longer holds a window. Each test owns a
 * NotificationPanel of its own and does not launch the fixture's delegate. displayedLines is
 * checked as a pure function, and timing is checked by advancing the shared executor.
 */
#include "app-frame/NotificationPanel.hpp"

#include "platform/appkit/Screen.hpp"
#include "tests/app-frame/FrameFixture.hpp"

namespace kelvara::testing {
namespace {

using platform::Rect;

class NotificationPanelTest : public FrameTest {
protected:
    std::shared_ptr<NotificationPanel> notifications = std::make_shared<NotificationPanel>();

    static platform::ui::View card(double width, double height) {
        return platform::ui::View(platform::ui::Color::white()).frame(width, height);
    }
    bool shown() const { return notifications->panel() && notifications->panel()->isVisible(); }
};

TEST(NotificationLines, ATitleBecomesAHeadingLineBeforeTheLines) {
    struct Case {
        std::string title;
        std::vector<std::string> lines;
        std::vector<std::string> shown;
    };
    for (const Case& c : {
             // The title is prefixed with "# " and placed first; an empty title adds no line, and
             // a title that already starts with # still gets the prefix.
             Case{"Update", {"Restart now"}, {"# Update", "Restart now"}},
             Case{"", {"Restart now"}, {"Restart now"}},
             Case{"Title only", {}, {"# Title only"}},
             Case{"", {}, {}},
             Case{"# Hash", {"a", "b"}, {"# # Hash", "a", "b"}},
         }) {
        EXPECT_EQ(NotificationPanel::displayedLines(c.title, c.lines), c.shown) << c.title;
    }
}

TEST_F(NotificationPanelTest, ShowsAtTheTopRightWithoutActivatingAndClosesAfterTheDelay) {
    const bool wasActive = platform::appkit::Application::shared().isActive();
    notifications->show(card(300, 120), 2000);
    ASSERT_TRUE(shown());
    const Rect visible = platform::appkit::Screen::main()->visibleFrame();
    const Rect frame = notifications->panel()->frame();
    EXPECT_EQ(frame.maxX(), visible.maxX());
    EXPECT_EQ(frame.maxY(), visible.maxY());
    // Showing must not change whether the application is active.
    EXPECT_EQ(platform::appkit::Application::shared().isActive(), wasActive);
    advance(1999);
    EXPECT_TRUE(shown());
    advance(1);
    EXPECT_FALSE(shown());
    EXPECT_NE(notifications->panel(), nullptr) << "the closed panel is kept";
    EXPECT_EQ(notifications->panel()->wc()->window(), nullptr);
}

TEST_F(NotificationPanelTest, ASecondNotificationReplacesTheFirstAndOnlyItsDelayCounts) {
    notifications->show(card(300, 120), 1000);
    auto first = notifications->panel();
    advance(500);
    // The first panel is shown at 0 with 1000 ms and the second at 500 with 3000 ms. At 1100 the
    // first panel's timer has passed without closing the second; the second closes at 500 + 3000 =
    // 3500, which is 2400 ms after 1100.
    notifications->show(card(200, 80), 3000);
    EXPECT_FALSE(first->isVisible()) << "the first panel goes at once";
    ASSERT_TRUE(shown());
    advance(600); // past the first delay
    EXPECT_TRUE(shown());
    advance(2399);
    EXPECT_TRUE(shown());
    advance(1);
    EXPECT_FALSE(shown());
}

TEST_F(NotificationPanelTest, ADelayOfZeroClosesOnTheNextTurnOfTheMainQueue) {
    notifications->show(card(300, 120), 0);
    // Even with a delay of zero, the panel is up right after show and goes only once queued work
    // runs.
    EXPECT_TRUE(shown());
    settle();
    EXPECT_FALSE(shown());
}

TEST_F(NotificationPanelTest, WithoutAMainScreenNothingIsShown) {
    for (const auto& screen : platform::appkit::Screen::screens()) {
        // Every display is unplugged by the screen number found in its device description, so no
        // main screen is left.
        desktop.unplugDisplay(static_cast<platform::displays::DisplayID>(std::get<int64_t>(
            screen->deviceDescription().at(platform::appkit::Screen::screenNumberKey))));
    }
    settle();
    ASSERT_EQ(platform::appkit::Screen::main(), nullptr);
    notifications->show(card(300, 120), 1000);
    EXPECT_EQ(notifications->panel(), nullptr);
}

} // namespace
} // namespace kelvara::testing
