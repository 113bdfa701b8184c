/*
 * Tests the brightness on-screen display, both in its window and as a rendered view. Key presses
 * show an OSD window on each affected display, place it, keep it at full alpha for about two
 * seconds after the latest press, fade it and close it. A rebuild drops the window. Rendered views
 * are checked by counting the white dashes along the bar's middle line, and a view kept across
 * state changes is compared pixel by pixel with a view made afresh. Some tests make animations
 * complete immediately, so `TearDown` switches that off again for the tests that follow.
 */
#include "EngineFixture.hpp"
#include "engine/BrightnessOSDView.hpp"
#include "foundation/OSDWindow.hpp"
#include "platform/render/Image.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/UI.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

using namespace noctavo;
using namespace noctavo::testing;
using platform::keyboard::LayoutKey;
using platform::sim::SimulatedKeyboard;
namespace ui = platform::ui;

namespace {

class BrightnessOSD : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        ui::setAnimationsCompleteImmediately(false);
    }
    // Null when the display has no OSD controller or its window is not an `OSDWindow`.
    std::shared_ptr<kelvara::OSDWindow> osdWindow(DisplayID id) {
        auto controller = windowController(id, WindowKind::osd);
        return std::dynamic_pointer_cast<kelvara::OSDWindow>(controller ? controller->window()
                                                                        : nullptr);
    }
    bool visible(DisplayID id) {
        auto window = osdWindow(id);
        return window && window->isVisible();
    }
};

// The press reaches only the right display, so the left display gets no OSD window at all.
TEST_F(BrightnessOSD, AKeyPressShowsTheDisplaysOSDThenFadesAndClosesIt) {
    const auto left = plug("LG Left");
    const auto right = plug("AirPlay Right");
    start();
    const auto frame = screenForDisplayID(right)->frame();
    desktop.movePointer({frame.midX(), frame.midY()});
    SimulatedKeyboard::shared().press(LayoutKey::f1);
    settle();

    auto state = display(right)->osdState();
    EXPECT_EQ(state->image.get(), "sun.max");
    EXPECT_FLOAT_EQ(state->value.get(), 0.9375f);
    EXPECT_EQ(state->text.get(), "Overlay");
    EXPECT_EQ(state->glowRadius.get(), 0.0);
    EXPECT_FALSE(osdWindow(left));
    auto window = osdWindow(right);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // Centred on the screen's visible frame, its bottom 140 points above the frame's bottom.
    const auto visibleFrame = screenForDisplayID(right)->visibleFrame();
    EXPECT_DOUBLE_EQ(window->frame().minY(), visibleFrame.minY() + 140);
    EXPECT_DOUBLE_EQ(window->frame().midX(), visibleFrame.midX());

    // The window holds alpha 1.0 up to 1999 ms. At 3000 ms it is down to 0.01 yet still visible,
    // and it closes exactly at 5050 ms: still shown at 5049, gone one millisecond later.
    advance(1999);
    EXPECT_DOUBLE_EQ(window->alphaValue(), 1.0);
    advance(1001);
    EXPECT_NEAR(window->alphaValue(), 0.01, 1e-9);
    EXPECT_TRUE(visible(right));
    advance(2049);
    EXPECT_TRUE(visible(right));
    advance(1);
    EXPECT_FALSE(visible(right));
}

// The second press comes at 1500 ms. At 1500 + 1999 ms the alpha is still 1.0, and 500 ms later it
// has dropped, so the hold counts from the latest press.
TEST_F(BrightnessOSD, ASecondPressKeepsItUpUntilTwoSecondsAfterIt) {
    const auto id = plug("LG");
    start();
    const auto frame = screenForDisplayID(id)->frame();
    desktop.movePointer({frame.midX(), frame.midY()});
    SimulatedKeyboard::shared().press(LayoutKey::f2, {});
    settle();
    advance(1500);
    SimulatedKeyboard::shared().press(LayoutKey::f1);
    settle();
    EXPECT_EQ(display(id)->osdState()->text.get(), "Gamma");
    advance(1999);
    EXPECT_DOUBLE_EQ(osdWindow(id)->alphaValue(), 1.0);
    advance(500);
    EXPECT_LT(osdWindow(id)->alphaValue(), 1.0);
}

TEST_F(BrightnessOSD, AllMonitorsShowsEveryDisplaysOSD) {
    const auto a = plug("LG One");
    const auto b = plug("LG Two");
    start();
    // Shift inverts the all-monitors setting, which is off here, so both displays show their OSD.
    SimulatedKeyboard::shared().press(LayoutKey::f1, {platform::keyboard::ModifierKey::leftShift});
    settle();
    EXPECT_TRUE(visible(a));
    EXPECT_TRUE(visible(b));
}

TEST_F(BrightnessOSD, ARebuildClosesTheOSDAndTheNextPressMakesANewOne) {
    const auto id = plug("LG");
    auto& manager = start();
    const auto frame = screenForDisplayID(id)->frame();
    desktop.movePointer({frame.midX(), frame.midY()});
    SimulatedKeyboard::shared().press(LayoutKey::f1);
    settle();
    auto first = osdWindow(id);
    // The rebuild removes the OSD controller and hides its window. The next press must then build
    // a new window object, not reuse `first`.
    manager.reconfigure();
    settle();
    EXPECT_FALSE(windowController(id, WindowKind::osd));
    EXPECT_FALSE(first->isVisible());
    SimulatedKeyboard::shared().press(LayoutKey::f1);
    settle();
    ASSERT_TRUE(osdWindow(id));
    EXPECT_NE(osdWindow(id), first);
    EXPECT_TRUE(visible(id));
}

// The bar's value dashes, counted along its middle line in a rendered view.
int litSegments(const platform::render::Image& image) {
    // The bar's paths start at the top left of the padded content (20, 20); the bar is moved
    // 156 points down and its level 3 points up again.
    const double left = 20;
    // The sampled row is the bar's middle line, found from the padding and the offsets given
    // above.
    const double y = 20 + osdSize * 0.78 - 3;
    int segments = 0;
    bool inside = false;
    // A dash is counted on each step from an unlit sample to a lit one, at quarter-point spacing
    // across 161 points. Only near-white pixels (every channel above 200) count, so coloured or
    // light-appearance fills read as 0.
    for (double x = 0; x < 161; x += 0.25) {
        const auto p = image.pixelAt({left + x, y});
        const bool lit = p.red > 200 && p.green > 200 && p.blue > 200;
        segments += lit && !inside;
        inside = lit;
    }
    return segments;
}

// Animations complete immediately so that the bar is rendered at its final value. The flag is set
// back to false afterwards, whatever it held before.
int litSegments(float value, ui::ColorScheme scheme) {
    auto state = std::make_shared<OSDState>();
    state->value = value;
    ui::setAnimationsCompleteImmediately(true);
    ui::ViewHost host(ui::View(BrightnessOSDView{state}));
    host.setColorScheme(scheme);
    const int lit = litSegments(host.renderImage(2));
    ui::setAnimationsCompleteImmediately(false);
    return lit;
}

TEST(BrightnessOSDView, TheBarShowsOneSegmentPerSixteenth) {
    EXPECT_EQ(litSegments(1.0f, ui::ColorScheme::dark), 16);
    EXPECT_EQ(litSegments(0.5f, ui::ColorScheme::dark), 8);
    EXPECT_EQ(litSegments(1.0f, ui::ColorScheme::light), 0); // clear fill: material only
}

// Different sizes never match. Otherwise each row's first `pixelWidth()` entries are compared.
bool samePixels(const platform::render::Image& a, const platform::render::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) {
        return false;
    }
    for (int y = 0; y < a.pixelHeight(); ++y) {
        if (!std::equal(a.row(y), a.row(y) + a.pixelWidth(), b.row(y))) {
            return false;
        }
    }
    return true;
}

// A change re-evaluates only the part of the view that shows it, in a view kept from change
// to change as the OSD's window keeps it: after each change the kept view shows what a view
// made afresh for the same state and appearance shows, so no part is left as it was before.
TEST(BrightnessOSDView, AKeptViewShowsEveryChangeAsANewOneDoes) {
    // Starts at the default full level in the dark appearance, so all 16 dashes are white before
    // any step runs.
    ui::setAnimationsCompleteImmediately(true);
    auto state = std::make_shared<OSDState>();
    state->text = "Gamma";
    ui::ViewHost kept(ui::View(BrightnessOSDView{state}));
    kept.setColorScheme(ui::ColorScheme::dark);
    ASSERT_EQ(litSegments(kept.renderImage(2)), 16);

    // Where `segments` is empty, only the pixel comparison is made.
    struct Step {
        const char* name;
        std::function<void()> change;
        ui::ColorScheme scheme;
        std::optional<int> segments; // lit white dashes, where the fill is white
    };
    const auto dark = ui::ColorScheme::dark;
    const std::vector<Step> steps{
        {"a lower level", [&] { state->value = 0.5f; }, dark, 8},
        {"lower again", [&] { state->value = 0.25f; }, dark, 4},
        {"back to a level shown before", [&] { state->value = 0.5f; }, dark, 8},
        {"the same level again", [&] { state->value = 0.5f; }, dark, 8},
        {"another word", [&] { state->text = "Overlay"; }, dark, 8},
        {"another symbol", [&] { state->image = "sun.min"; }, dark, 8},
        {"a fill colour", [&] { state->color = ui::Color::red(); }, dark, 0},
        {"a glow", [&] { state->glowRadius = 5.0; }, dark, std::nullopt},
        {"no colour again", [&] { state->color = std::nullopt; }, dark, 8},
        {"a level and a word at once",
         [&] {
             state->value = 0.75f;
             state->text = "Gamma";
         },
         dark, 12},
        {"the light appearance", [&] { kept.setColorScheme(ui::ColorScheme::light); },
         ui::ColorScheme::light, 0},
        {"a full level in the light", [&] { state->value = 1.0f; }, ui::ColorScheme::light, 0},
        {"the dark appearance", [&] { kept.setColorScheme(dark); }, dark, 16},
    };
    for (const auto& step : steps) {
        step.change();
        // Runs the pending work so that the kept view has taken in the change before it is
        // rendered.
        platform::runtime::ExecutorDriver::shared().runUntilIdle();
        const auto shown = kept.renderImage(2);
        // The fresh view gets the step's scheme, because an appearance change is applied only to
        // `kept`.
        ui::ViewHost fresh(ui::View(BrightnessOSDView{state}));
        fresh.setColorScheme(step.scheme);
        EXPECT_TRUE(samePixels(shown, fresh.renderImage(2))) << step.name;
        if (step.segments) {
            EXPECT_EQ(litSegments(shown), *step.segments) << step.name;
        }
    }
    ui::setAnimationsCompleteImmediately(false);
}

// The OSD's own window through a run of presses: its kept view shows each new level.
TEST_F(BrightnessOSD, TheWindowShowsTheLevelOfEachPress) {
    // The dark appearance makes the dashes white, so `litSegments` can read the level from the
    // window's view.
    ui::setAnimationsCompleteImmediately(true);
    desktop.setAppearance({platform::appkit::Appearance::darkAqua});
    const auto id = plug("LG");
    start();
    const auto frame = screenForDisplayID(id)->frame();
    desktop.movePointer({frame.midX(), frame.midY()});
    auto shown = [&] {
        auto hosting = std::dynamic_pointer_cast<ui::HostingView>(osdWindow(id)->contentView());
        return litSegments(hosting->renderImage(2));
    };
    // Starting from 16 dashes at full level, each F1 press removes one dash and each F2 press adds
    // one back.
    const std::vector<std::pair<LayoutKey, int>> presses{{LayoutKey::f1, 15}, {LayoutKey::f1, 14},
                                                         {LayoutKey::f1, 13}, {LayoutKey::f2, 14},
                                                         {LayoutKey::f2, 15}, {LayoutKey::f1, 14}};
    for (const auto& [key, segments] : presses) {
        SimulatedKeyboard::shared().press(key);
        settle();
        EXPECT_EQ(shown(), segments);
    }
}

TEST_F(BrightnessOSD, ADisplayWithoutAScreenShowsItsOSDWhereTheMouseIs) {
    const auto withScreen = plug("LG Left");
    // Without a screen number, this display has no screen, so its OSD cannot be placed on a screen
    // of its own.
    platform::sim::DisplaySetup anonymous;
    anonymous.name = "LG Anonymous";
    anonymous.describesScreenNumber = false;
    const auto without = desktop.plugDisplay(anonymous);
    start();
    ASSERT_FALSE(screenForDisplayID(without));
    const auto frame = screenForDisplayID(withScreen)->frame();
    desktop.movePointer({frame.midX(), frame.midY()});
    // The all-monitors setting makes the press reach the screenless display even though the
    // pointer is on the other one. `advance(20)` lets the setting arrive first.
    platform::defaults::Defaults::set(SettingsKeys::brightnessKeysAllMonitors(), true);
    advance(20);
    SimulatedKeyboard::shared().press(LayoutKey::f1);
    settle();
    ASSERT_TRUE(visible(without));
    const auto placed = osdWindow(without)->frame();
    EXPECT_TRUE(platform::mouseInRect(placed.origin, frame, false))
        << "on the screen that holds the pointer";
    EXPECT_DOUBLE_EQ(placed.minY(), screenForDisplayID(withScreen)->visibleFrame().minY() + 140);
}

} // namespace
