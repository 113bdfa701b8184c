/*
 * Checks that a window whose content view is a hosting view passes clicks, wheel turns and hover
 * to its hosted tree, that a window ignoring the mouse passes none, and that a button or hover
 * handler may replace the very tree it runs in. Each test builds its windows on a simulated
 * desktop, drives the pointer through that desktop, and drains the shared executor so queued work
 * has run before anything is checked. The fixture plugs one display in SetUp, and its scope member
 * puts the desktop back after every test.
 */
#include "platform/appkit/Popover.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/ScrollGestures.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/UI.hpp"
#include "tests/support/DesktopScope.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace platform::ui {
namespace {

// Any window whose content view is a hosting view hands its tree the clicks and the wheel
// that land on it, as long as the window takes mouse events: a plain window and a popover's
// window alike.
class WindowInput : public ::testing::Test {
protected:
    // Declared first, so it is destroyed after the other members; its restore unplugs the display
    // plugged in SetUp and moves the pointer back.
    const testsupport::DesktopScope scope;

    void SetUp() override {
        // One display with default settings, so the windows below have a screen to appear on.
        sim::SimulatedDesktop::shared().plugDisplay({});
        // Switched on for each test; TearDown sets it to false rather than to what it was before.
        setAnimationsCompleteImmediately(true);
    }
    void TearDown() override { setAnimationsCompleteImmediately(false); }
    // A button over a short list that scrolls, 120 x 60.
    View content() {
        // The action captures a pointer to the counter, not the fixture, and the fixture outlives
        // every window a test makes, so the button can always increment it.
        auto* clicks = &this->clicks;
        // Button on top; below it a 100 x 30 list that scrolls vertically over a 300-tall
        // rectangle, so it has 270 points of room to scroll.
        return VStack({Button("Press", [clicks] { ++*clicks; }).id("button"),
                       ScrollView(ScrollAxis::vertical, false,
                                  Rectangle().fill(Color::grayColor()).frame(100, 300))
                           .frame(100, 30)
                           .id("list")});
    }
    std::shared_ptr<HostingController> controller() {
        // Each call builds a fresh tree and controller, so no two windows share one.
        return std::make_shared<HostingController>(content().frame(120, 60));
    }
    // Clicks the button and turns the wheel over the list of the window's hosted tree.
    void clickAndScroll(appkit::Window& window) {
        // A failed ASSERT here returns only from this helper; the test then goes on, and its own
        // EXPECTs on clicks and offset fail.
        auto hosting = std::dynamic_pointer_cast<HostingView>(window.contentView());
        ASSERT_NE(hosting, nullptr);
        // Queued work runs and the host is updated before frameOf, so the frames read below are
        // laid out.
        runtime::ExecutorDriver::shared().runUntilIdle();
        hosting->host().update();
        for (const char* id : {"button", "list"}) {
            const auto f = hosting->host().frameOf(id);
            ASSERT_TRUE(f) << id;
            const Rect w = window.frame();
            // Going by the formula, the tree's frames count y down from the window's top, while
            // screen points count up from its bottom. Example: window at (100, 100) sized 120 x
            // 60, node with midY 10 gives y = 100 + 60 - 10 = 150.
            const Point onScreen{w.minX() + f->midX(), w.minY() + w.height() - f->midY()};
            sim::SimulatedDesktop::shared().movePointer(onScreen);
            if (std::string(id) == "button") {
                sim::SimulatedDesktop::shared().click();
            } else {
                // Two wheel clicks over the list; the tests expect this to leave it at offset 20,
                // well inside its 270 points of room.
                sim::wheelClicks(0, -2);
            }
            // Draining after each input lets the press's action and the scroll take effect before
            // the next step and before the offset is read.
            runtime::ExecutorDriver::shared().runUntilIdle();
        }
        Node* list = hosting->host().find("list");
        // -1 stands for no list or no offset. The test with a window that ignores the mouse
        // expects 0, which means the list is there but was never scrolled.
        offset = list ? scrollOffset(*list).value_or(-1) : -1;
    }

    // Incremented by the button's action.
    int clicks = 0;
    // Scroll offset of the list after clickAndScroll, or -1.
    double offset = -1;
};

TEST_F(WindowInput, APlainWindowHandsItsTreeClicksAndTheWheel) {
    auto window = std::make_shared<appkit::Window>(Rect::make(100, 100, 120, 60));
    window->setContentViewController(controller());
    window->orderFrontRegardless();
    clickAndScroll(*window);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(offset, 20);
    window->orderOut();
}

TEST_F(WindowInput, APopoversWindowHandsItsTreeClicksAndTheWheel) {
    auto anchor = std::make_shared<appkit::Window>(Rect::make(300, 300, 80, 20));
    anchor->orderFrontRegardless();
    auto popover = std::make_shared<appkit::Popover>();
    popover->setContentViewController(controller());
    popover->setContentSize({120, 60});
    // The popover's window lands wherever the popover service places it. clickAndScroll reads that
    // window's own frame, so the pointer still lands on the button and the list.
    popover->show(Rect::make(0, 0, 80, 20), anchor, appkit::RectEdge::minY);
    ASSERT_TRUE(popover->isShown());
    clickAndScroll(*popover->window());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(offset, 20);
    popover->close();
    anchor->orderOut();
}

TEST_F(WindowInput, AWindowThatIgnoresTheMouseHandsItsTreeNothing) {
    auto window = std::make_shared<appkit::Window>(Rect::make(100, 100, 120, 60));
    window->setContentViewController(controller());
    window->orderFrontRegardless();
    // Set after the window is ordered front, so it is on screen but must pass nothing on: no
    // click, and the list left at offset 0.
    window->setIgnoresMouseEvents(true);
    clickAndScroll(*window);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(offset, 0);
    window->orderOut();
}

// Whether the window's hosted tree is the one that replaced the first: "done".
bool showsDone(appkit::Window& window) {
    auto hosting = std::dynamic_pointer_cast<HostingView>(window.contentView());
    return hosting && hosting->host().find("done");
}

TEST_F(WindowInput, AButtonMayReplaceTheTreeItWasPressedIn) {
    auto window = std::make_shared<appkit::Window>(Rect::make(100, 100, 120, 60));
    // Held weakly, because the action lives in the tree the window owns; a strong capture would
    // keep the window alive through its own content.
    std::weak_ptr<appkit::Window> weak = window;
    window->setContentViewController(std::make_shared<HostingController>(
        Button("Next", [weak] {
            if (auto w = weak.lock()) {
                w->setContentViewController(
                    std::make_shared<HostingController>(Text("Done").id("done").frame(120, 60)));
            }
        }).frame(120, 60)));
    window->orderFrontRegardless();
    runtime::ExecutorDriver::shared().runUntilIdle();
    // Held weakly so the check below can see the first tree's view destroyed once it is replaced.
    const std::weak_ptr<appkit::View> first = window->contentView();
    // The window's centre: 100 + 120 / 2 and 100 + 60 / 2.
    sim::SimulatedDesktop::shared().movePointer({160, 130});
    sim::SimulatedDesktop::shared().click();
    runtime::ExecutorDriver::shared().runUntilIdle();
    // The tree is replaced while its own button is being handled, yet it may only be gone once the
    // press has finished.
    EXPECT_TRUE(first.expired()) << "the pressed tree is gone once the press is over";
    EXPECT_TRUE(showsDone(*window));
    window->orderOut();
}

TEST_F(WindowInput, AHoverMayReplaceTheTreeThePointerEntered) {
    auto window = std::make_shared<appkit::Window>(Rect::make(100, 100, 120, 60));
    std::weak_ptr<appkit::Window> weak = window;
    const auto replace = [weak](bool inside) {
        // Replaces the tree only on entry; an exit callback does nothing.
        if (auto w = weak.lock(); w && inside) {
            w->setContentViewController(
                std::make_shared<HostingController>(Text("Done").id("done").frame(120, 60)));
        }
    };
    window->setContentViewController(std::make_shared<HostingController>(
        Rectangle().fill(Color::grayColor()).frame(120, 60).onHover(replace)));
    window->orderFrontRegardless();
    runtime::ExecutorDriver::shared().runUntilIdle();
    const std::weak_ptr<appkit::View> first = window->contentView();
    sim::SimulatedDesktop::shared().movePointer({160, 130});
    // The mouseMoved event at the new position is what triggers the hover.
    sim::SimulatedDesktop::shared().mouseEvent(appkit::EventType::mouseMoved);
    runtime::ExecutorDriver::shared().runUntilIdle();
    EXPECT_TRUE(first.expired()) << "the tree is gone once the move is over";
    EXPECT_TRUE(showsDone(*window));
    window->orderOut();
}

// Hover follows the pointer onto a window and off it, wherever the pointer goes: onto the
// desktop, where no window of the application is, onto another of its windows, or off a
// window that has come to ignore the mouse meanwhile. Every hover inside ends, inner first.
TEST_F(WindowInput, ThePointerLeavingAWindowEndsEveryHoverInsideIt) {
    std::vector<std::string> heard;
    // Each callback records its name with "+" on entry and "-" on exit.
    const auto hover = [&heard](std::string name) {
        return [&heard, name](bool inside) { heard.push_back(name + (inside ? "+" : "-")); };
    };
    auto window = std::make_shared<appkit::Window>(Rect::make(100, 100, 120, 60));
    // The inner 60 x 30 rectangle sits inside a 120 x 60 frame. The content shape makes that whole
    // frame hit-testable, so the outer hover covers the entire window.
    window->setContentViewController(
        std::make_shared<HostingController>(Rectangle()
                                                .fill(Color::grayColor())
                                                .frame(60, 30)
                                                .onHover(hover("inner"))
                                                .frame(120, 60)
                                                .contentShape(Rectangle())
                                                .onHover(hover("outer"))));
    window->orderFrontRegardless();
    // A second window at (300, 100) sized 50 x 50; the second case's point (320, 120) lies inside
    // it.
    auto other = std::make_shared<appkit::Window>(Rect::make(300, 100, 50, 50));
    other->orderFrontRegardless();
    runtime::ExecutorDriver::shared().runUntilIdle();
    struct Case {
        const char* where;
        Point to;
        bool ignoresMouse;
    };
    // The point (50, 400) is outside both windows; (320, 120) is inside the other window; (170,
    // 130) is still inside the first window, which by then ignores the mouse.
    for (const auto& c : {Case{"onto the desktop", {50, 400}, false},
                          Case{"onto another window", {320, 120}, false},
                          Case{"off a window that ignores the mouse", {170, 130}, true}}) {
        SCOPED_TRACE(c.where);
        heard.clear();
        // The previous case may have left the window ignoring the mouse, so every case starts with
        // it taking mouse events again.
        window->setIgnoresMouseEvents(false);
        // Moving first to (20, 20), outside the window, makes the move to its centre an entry even
        // when the last case left the pointer inside.
        for (const Point p : {Point{20, 20}, Point{160, 130}}) {
            sim::SimulatedDesktop::shared().movePointer(p);
            sim::SimulatedDesktop::shared().mouseEvent(appkit::EventType::mouseMoved);
        }
        // Entry is heard outer first.
        EXPECT_EQ(heard, (std::vector<std::string>{"outer+", "inner+"}));
        // Set before the move, so in the third case the pointer stays put over the window but
        // leaves it as far as hover is concerned.
        window->setIgnoresMouseEvents(c.ignoresMouse);
        sim::SimulatedDesktop::shared().movePointer(c.to);
        sim::SimulatedDesktop::shared().mouseEvent(appkit::EventType::mouseMoved);
        runtime::ExecutorDriver::shared().runUntilIdle();
        // Every hover ends, inner before outer.
        EXPECT_EQ(heard, (std::vector<std::string>{"outer+", "inner+", "inner-", "outer-"}));
    }
    other->orderOut();
    window->orderOut();
}

} // namespace
} // namespace platform::ui
