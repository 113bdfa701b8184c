/*
 * Tests `windowModifier`: the function it is given is called with each window the view is placed
 * in, and each call is recorded in `calls` as "name:windowNumber". `recorder` makes such
 * functions, `in` builds the entry a test expects, and `content` wraps a modified Text under an
 * id, so that changing the id makes the framework build a new view. `settle` drains the executor
 * when a window delivers the call later. Further tests check that the modifier changes neither
 * size nor pixels, and that a WindowModifierView built from a frame alone calls nothing.
 */
#include "ui-kit/WindowModifier.hpp"

#include "foundation/PanelWindow.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/UI.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kelvara {
namespace {

namespace ui = platform::ui;
using platform::appkit::Window;

// Windows handed to each function, by number, with the function's name.
struct WindowModifierTest : ::testing::Test {
    WindowChange recorder(const std::string& name) {
        // The name is captured by value, so each recorder keeps its own label after the caller's
        // string is gone.
        return [this, name](Window& window) {
            calls.push_back(name + ":" + std::to_string(window.windowNumber()));
        };
    }
    // The view under an identity: another identity is another view, made anew.
    ui::View content(const std::string& name, const std::string& identity = "content") {
        // Under the same identity, `setRootView` keeps the view that exists, along with the
        // function it was made with. A new identity makes a new view carrying the new function.
        return ui::VStack({windowModifier(ui::Text("Shown"), recorder(name)).id(identity)});
    }
    // Builds the same "name:number" text the recorder writes, defaulting to the name "f".
    std::string in(const Window& window, const std::string& name = "f") const {
        return name + ":" + std::to_string(window.windowNumber());
    }
    void settle() { platform::runtime::ExecutorDriver::shared().runUntilIdle(); }

    std::vector<std::string> calls;
};

// The call is awaited with `settle` after `show`, and exactly one entry must appear: the window
// must not be handed over twice.
TEST_F(WindowModifierTest, APanelShowingTheViewIsHandedOverOnce) {
    auto panel = PanelWindow::create(content("f"), nullptr, std::nullopt);
    panel->show({.point = platform::Point{100, 100}});
    settle();
    EXPECT_EQ(calls, (std::vector<std::string>{in(*panel)}));
    panel->forceClose();
}

TEST_F(WindowModifierTest, EachWindowItMovesToIsHandedOverAndLeavingCallsNothing) {
    // Creating the panel already installs the view, and the first expectation below counts on that
    // call without any settling.
    auto panel = PanelWindow::create(content("f"), nullptr, std::nullopt);
    auto hosting = panel->contentView();
    auto other = std::make_shared<Window>();
    // Moving the same hosting view into a second window hands that window over too, after the
    // panel's.
    other->setContentView(hosting);
    EXPECT_EQ(calls, (std::vector<std::string>{in(*panel), in(*other)}));

    // Replacing the content view removes the hosting view from `other`; the count stays at two.
    other->setContentView(std::make_shared<platform::appkit::View>());
    EXPECT_EQ(calls.size(), 2u) << "taken out of its window: not called";
}

TEST_F(WindowModifierTest, ANewFunctionWaitsUntilTheViewIsMadeAgain) {
    auto first = std::make_shared<Window>();
    auto second = std::make_shared<Window>();
    auto hosting = std::make_shared<ui::HostingView>(content("f"));
    first->setContentView(hosting);
    // Same identity as before, so the existing view, and its function `f`, is kept.
    hosting->setRootView(content("g"));
    second->setContentView(hosting);
    EXPECT_EQ(calls, (std::vector<std::string>{in(*first), in(*second)}))
        << "the view made with f keeps f";

    // A new identity makes a fresh view with `g`. The hosting view is still in `second`, so `g` is
    // called with that window.
    hosting->setRootView(content("g", "remade"));
    EXPECT_EQ(calls.back(), in(*second, "g"));
}

TEST_F(WindowModifierTest, TakesNoSpaceAndDrawsNothing) {
    ui::ViewHost plain(ui::Text("Shown").padding(4));
    ui::ViewHost modified(windowModifier(ui::Text("Shown").padding(4), recorder("f")));
    EXPECT_EQ(modified.size(), plain.size());
    // Both images are rendered at scale 1 and compared on every third pixel in each direction. The
    // ASSERT stops at the first pixel that differs.
    const auto a = plain.renderImage(1);
    const auto b = modified.renderImage(1);
    for (int y = 0; y < a.pixelHeight(); y += 3) {
        for (int x = 0; x < a.pixelWidth(); x += 3) {
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
        }
    }
}

TEST_F(WindowModifierTest, AViewMadeFromAFrameAloneDoesNothing) {
    auto window = std::make_shared<Window>();
    // Built from a frame alone, the view has no function to call, so joining a window must leave
    // `calls` empty.
    auto view = std::make_shared<WindowModifierView>(platform::Rect::make(0, 0, 10, 10));
    window->contentView()->addSubview(view);
    EXPECT_EQ(view->window(), window);
    EXPECT_TRUE(calls.empty());
}

} // namespace
} // namespace kelvara
