/*
 * Tests createWindow, which takes a window controller from the main storyboard into a caller's
 * slot and configures its window from an options struct. The fixture plugs two simulated displays
 * of different sizes. It registers three storyboard entries: a borderless 300 by 200 window whose
 * factory counts its calls, a 40 by 40 window, and a view controller with no window. The tests
 * check the overlay settings, reuse of an already filled slot, and placement on a chosen screen.
 * They also check what happens when no window controller is available, and that a call from
 * another thread returns only after the main loop has configured the window.
 */
#include "foundation/StoryboardWindow.hpp"

#include "foundation/AnimationPresets.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/Storyboard.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/runtime/DispatchQueue.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <gtest/gtest.h>
#include <thread>

using namespace platform::appkit;
using kelvara::createWindow;
using platform::Rect;
using platform::sim::DisplaySetup;
using platform::sim::SimulatedDesktop;

namespace {

class CreateWindowTest : public ::testing::Test {
protected:
    const testsupport::DesktopScope scope;

    void SetUp() override {
        DisplaySetup main;
        main.size = {1440, 900};
        SimulatedDesktop::shared().plugDisplay(main);
        DisplaySetup side;
        side.size = {1920, 1080};
        SimulatedDesktop::shared().plugDisplay(side);
        // made counts how often this factory runs, so a test can tell a reused controller from a
        // new one.
        storyboard->registerController("shadeWindowController", [this] {
            ++made;
            auto window =
                std::make_shared<Window>(Rect::make(0, 0, 300, 200), StyleMask::borderless);
            return WindowController::make(window);
        });
        storyboard->registerController("gammaWindowController", [] {
            return WindowController::make(std::make_shared<Window>(Rect::make(0, 0, 40, 40)));
        });
        // Not a window controller, so createWindow leaves the slot empty for this name.
        storyboard->registerController("plainViewController",
                                       [] { return std::make_shared<ViewController>(); });
        Storyboard::setMainStoryboard(storyboard);
    }
    void TearDown() override {
        // Closes the window a test left in the slot; TearDown runs before the desktop scope member
        // is destroyed.
        if (slot) {
            slot->close();
        }
    }
    // at() throws for an index past the plugged screens.
    ScreenPtr screen(size_t index) { return Screen::screens().at(index); }

    std::shared_ptr<Storyboard> storyboard = std::make_shared<Storyboard>();
    int made = 0;
    WindowControllerPtr slot;
};

} // namespace

TEST_F(CreateWindowTest, OverlayWindowGetsLevelBehaviourSharingAndMouseFlag) {
    createWindow("shadeWindowController", slot,
                 {.screen = screen(1),
                  .show = true,
                  .backgroundColor = Color::clear(),
                  .level = platform::displays::kShieldingWindowLevel,
                  .fillScreen = true,
                  .stationary = true});
    ASSERT_TRUE(slot);
    const auto& window = *slot->window();
    EXPECT_EQ(window.level(), platform::displays::kShieldingWindowLevel);
    // With stationary set, the storyboard's collection behaviour is replaced by a fixed mask. The
    // window is also excluded from sharing, passes mouse events through and reports a popover
    // role.
    EXPECT_EQ(window.collectionBehavior(), 4689u);
    EXPECT_EQ(window.sharingType(), SharingType::none);
    EXPECT_TRUE(window.ignoresMouseEvents());
    EXPECT_EQ(window.accessibilityRole(), "AXPopover");
    EXPECT_EQ(window.accessibilitySubrole(), "AXUnknown");
    EXPECT_FALSE(window.isOpaque());
    EXPECT_EQ(window.backgroundColor(), Color::clear());
    // fillScreen sizes the window to the whole frame of screen 1.
    EXPECT_EQ(window.frame(), screen(1)->frame());
    EXPECT_TRUE(window.isVisible()); // ordered front although it cannot become key
    EXPECT_FALSE(window.isKeyWindow());
}

TEST_F(CreateWindowTest, SecondCallReusesTheControllerAndMovesTheSameWindow) {
    createWindow("shadeWindowController", slot,
                 {.screen = screen(0),
                  .show = true,
                  .backgroundColor = Color::black(),
                  .level = 5,
                  .fillScreen = false,
                  .stationary = true});
    const auto first = slot;
    createWindow("gammaWindowController", slot,
                 {.screen = screen(1),
                  .show = true,
                  .backgroundColor = Color::black(),
                  .level = 7,
                  .fillScreen = false,
                  .stationary = true});
    // A filled slot keeps its controller even under a different storyboard name, so the factory
    // ran only once.
    EXPECT_EQ(slot, first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(slot->window()->level(), 7);
    // The same window takes the new level and moves to screen 1's origin, keeping its 300 by 200
    // size.
    EXPECT_EQ(slot->window()->frame(), Rect({screen(1)->frame().origin, {300, 200}}));
}

TEST_F(CreateWindowTest, WithoutOverlayTheStoryboardsBehaviourStays) {
    createWindow("gammaWindowController", slot,
                 {.screen = screen(0),
                  .show = false,
                  .backgroundColor = Color::black(),
                  .level = WindowLevel::screenSaver,
                  .fillScreen = false,
                  .stationary = false});
    const auto& window = *slot->window();
    // With stationary and fillScreen off, none of the overlay settings are applied: no collection
    // behaviour, read-only sharing, mouse events and the plain window role.
    EXPECT_EQ(window.collectionBehavior(), CollectionBehavior::none);
    EXPECT_EQ(window.sharingType(), SharingType::readOnly);
    EXPECT_FALSE(window.ignoresMouseEvents());
    EXPECT_EQ(window.accessibilityRole(), "AXWindow");
    EXPECT_EQ(window.level(), WindowLevel::screenSaver);
    EXPECT_FALSE(window.isOpaque());
    EXPECT_FALSE(window.isVisible()); // show off
}

TEST_F(CreateWindowTest, AWindowThatCanBecomeKeyIsShownByItsController) {
    // No screen is given. Unlike the borderless window, this one becomes key as well as visible
    // when shown.
    createWindow("gammaWindowController", slot,
                 {.show = true,
                  .backgroundColor = Color::clear(),
                  .level = 0,
                  .fillScreen = false,
                  .stationary = false});
    EXPECT_TRUE(slot->window()->isVisible());
    EXPECT_TRUE(slot->window()->isKeyWindow());
}

TEST_F(CreateWindowTest, NoStoryboardOrNoWindowControllerLeavesTheSlotEmpty) {
    // The slot stays empty in three cases: a controller that is not a window controller, an
    // unregistered name, and no main storyboard. The counting factory never runs.
    createWindow("plainViewController", slot,
                 {.show = true,
                  .backgroundColor = Color::clear(),
                  .level = 0,
                  .fillScreen = false,
                  .stationary = false});
    EXPECT_FALSE(slot);
    createWindow("unknown", slot,
                 {.show = true,
                  .backgroundColor = Color::clear(),
                  .level = 0,
                  .fillScreen = false,
                  .stationary = false});
    EXPECT_FALSE(slot);
    Storyboard::setMainStoryboard(nullptr);
    createWindow("shadeWindowController", slot,
                 {.show = true,
                  .backgroundColor = Color::clear(),
                  .level = 0,
                  .fillScreen = false,
                  .stationary = false});
    EXPECT_FALSE(slot);
    EXPECT_EQ(made, 0);
}

TEST_F(CreateWindowTest, FromABackgroundThreadReturnsOnceTheWindowIsConfigured) {
    std::atomic<bool> returned{false};
    const auto target = screen(0);
    // The call is made off the main thread while this thread drives the main executor. Seeing the
    // configured level right after returned turns true shows the call waited for the main-thread
    // work.
    std::thread caller([&] {
        createWindow("shadeWindowController", slot,
                     {.screen = target,
                      .show = true,
                      .backgroundColor = Color::clear(),
                      .level = 9,
                      .fillScreen = true,
                      .stationary = true});
        returned = true;
        platform::runtime::MainExecutor::shared().post([] {}); // wakes the waiting main loop
    });
    // Runs the main loop until the caller has returned, for at most 20 seconds.
    platform::runtime::ExecutorDriver::shared().runUntil([&] { return returned.load(); },
                                                         std::chrono::seconds(20));
    caller.join();
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->window()->level(), 9);
}

TEST(MakeTransition, CarriesEverySetting) {
    // Every argument carries through unchanged; 0 and 1 become the float start and end progress.
    const auto transition = kelvara::makeTransition(
        "fade", "fromTop", kelvara::CAMediaTimingFunction::easeOutQuart(), 0.6, 0, 1);
    EXPECT_EQ(transition.type, "fade");
    EXPECT_EQ(transition.subtype, "fromTop");
    EXPECT_EQ(transition.duration, 0.6);
    EXPECT_EQ(transition.startProgress, 0.0f);
    EXPECT_EQ(transition.endProgress, 1.0f);
    EXPECT_EQ(transition.timingFunction, kelvara::CAMediaTimingFunction::easeOutQuart());
}

TEST(NoShadow, IsOneClearShadowWithoutOffsetOrBlur) {
    // The same object is returned on each call.
    EXPECT_EQ(&kelvara::noShadow(), &kelvara::noShadow());
    EXPECT_EQ(kelvara::noShadow().color, Color::clear());
    EXPECT_EQ(kelvara::noShadow().offset, platform::Size{});
    EXPECT_EQ(kelvara::noShadow().blurRadius, 0);
}
