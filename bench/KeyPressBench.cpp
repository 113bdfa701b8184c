#include "EngineDesktop.hpp"
#include "Floor.hpp"
#include "engine/DisplayManager.hpp"
#include "engine/WindowControllerStore.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "platform/ui/Transaction.hpp"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

using platform::keyboard::LayoutKey;
using platform::runtime::ExecutorDriver;
using namespace bench;

namespace {

constexpr double kScale = 2;

// The display under the pointer: the one the keys change.
noctavo::Display& pressedDisplay() {
    return *noctavo::DisplayManager::shared().cursorDisplay();
}

// F1 and F2 in turn, as a user's press reaches the program: the simulated keyboard hands the
// key's code to the hot-key service, which runs the brightness keys' hot keys the display
// manager registered at its start; then the main-queue work the press leaves behind. Before
// each F1 the display's level moves to the next point of a sweep (published, not applied: the
// press applies it), so every press sets a level never set before, as a user's presses over
// time do, and nothing kept from an earlier press is simply found again.
class KeyPresses {
public:
    void operator()() {
        const bool down = press_++ % 2 == 0;
        if (down) {
            startFromTheSweep();
        }
        auto& keyboard = platform::sim::SimulatedKeyboard::shared();
        const uint16_t code = down ? f1_ : f2_;
        keyboard.keyDown(code);
        keyboard.keyUp(code);
        ExecutorDriver::shared().runUntilIdle();
    }

private:
    void startFromTheSweep() {
        auto& display = pressedDisplay();
        display.apply() = false;
        display.setBrightness(0.2f + 0.6f * static_cast<float>(sweep_));
        display.apply() = true;
        sweep_ += 0.6180339887498949; // the golden ratio's fraction: never back on a point
        sweep_ -= sweep_ >= 1 ? 1 : 0;
    }

    const uint16_t f1_ = platform::sim::SimulatedKeyboard::codeOf(LayoutKey::f1);
    const uint16_t f2_ = platform::sim::SimulatedKeyboard::codeOf(LayoutKey::f2);
    double sweep_ = 0;
    int press_ = 0;
};

// With `saveEachPress` the settings file is also written before the next press, as it was
// when every press saved on the main thread.
void pressBrightnessKeys(benchmark::State& state, bool saveEachPress) {
    attachDisplays(static_cast<int>(state.range(0)));
    KeyPresses press;
    bench::runAgainstFloor(state, scaleOneTable(), [&] {
        press();
        if (saveEachPress) {
            platform::defaults::UserDefaults::standard().synchronize();
        }
    });
}

// Lets the settings cells hear what the store now holds (they hear it 10 ms late).
void letSettingsArrive() {
    ExecutorDriver::shared().advance(std::chrono::milliseconds(20));
}

// `count` curve points of displays that are not attached, stored in the settings as another
// writer (the panel's reset, another process) would store them.
void storeCurvePoints(int count) {
    noctavo::SplineMappings points;
    for (int i = 0; i < count; ++i) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "5EB1B1A0-0000-4000-8000-%012d", i);
        const float average = 0.05f + 0.9f * static_cast<float>(i % 97) / 97;
        points.emplace(uuid, noctavo::SplineMapping{average, average * 0.8f});
    }
    platform::defaults::Defaults::set(noctavo::SettingsKeys::brightnessSplineMapping(), points);
    letSettingsArrive();
}

void BM_ScaleOneGammaTable(benchmark::State& state) {
    ScaleOneTable scale;
    bench::runAgainstFloor(state, scaleOneTable(), [&] { scale(); });
}
BENCHMARK(BM_ScaleOneGammaTable)->Unit(benchmark::kMicrosecond);

// The press as it runs: settings are saved by the store's background writer.
void BM_KeyPress(benchmark::State& state) {
    pressBrightnessKeys(state, false);
}
BENCHMARK(BM_KeyPress)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// The press with the settings file written on the main thread every time.
void BM_KeyPressSavingEachPress(benchmark::State& state) {
    pressBrightnessKeys(state, true);
}
BENCHMARK(BM_KeyPressSavingEachPress)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// The press on one display with this many curve points of other displays in the settings:
// the user's record of every display ever dimmed apart from the master.
void BM_KeyPressWithStoredCurvePoints(benchmark::State& state) {
    attachDisplays(1);
    storeCurvePoints(static_cast<int>(state.range(0)));
    KeyPresses press;
    bench::runAgainstFloor(state, scaleOneTable(), [&] { press(); });
    storeCurvePoints(0);
}
BENCHMARK(BM_KeyPressWithStoredCurvePoints)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// The settings write of the first press after a launch with this many curve points of other
// displays in the settings: the curve points' settings cell is made as the display manager
// makes it at launch (outside the timing), then writes the pressed display's point.
void BM_FirstCurvePointWriteAfterLaunch(benchmark::State& state) {
    attachDisplays(1);
    storeCurvePoints(static_cast<int>(state.range(0)));
    std::optional<kelvara::Setting<noctavo::SplineMappings>> cell;
    const std::string pressed = "00000610-A050-0000-0001-7EA919A7EF9E";
    float level = 0;
    bench::runAgainstFloor(
        state, scaleOneTable(),
        [&] {
            cell->setEntry(pressed, noctavo::SplineMapping{1, level});
        },
        [&] {
            cell.emplace(noctavo::SettingsKeys::brightnessSplineMapping());
            letSettingsArrive();
            level = level >= 0.9f ? 0.1f : level + 0.01f; // a point never the one stored
        });
    cell.reset();
    storeCurvePoints(0);
}
BENCHMARK(BM_FirstCurvePointWriteAfterLaunch)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(200) // each made ready by reading the points anew
    ->Unit(benchmark::kMicrosecond);

// The OSD window's frame as the compositor draws it over the desktop: the wallpaper under the
// window, then the window's content (its material blurs that wallpaper).
class OSDFrame {
public:
    explicit OSDFrame(noctavo::DisplayID id)
        : window_(noctavo::windowController(id, noctavo::WindowKind::osd)->window()),
          behind_(platform::sim::DesktopPicture::wallpaper(id, window_->frame().size, kScale)),
          frame_(platform::render::Image::ofSize(window_->frame().size, kScale)) {}

    void operator()() {
        cairo_t* cr = platform::render::Canvas::createContext(frame_);
        {
            platform::render::Canvas canvas(cr, kScale);
            canvas.paintImage(behind_, {{0, 0}, window_->frame().size});
            window_->drawContent(canvas, behind_, {0, 0});
        }
        cairo_destroy(cr);
        benchmark::DoNotOptimize(frame_.surface());
    }

private:
    std::shared_ptr<platform::appkit::Window> window_;
    platform::render::Image behind_;
    platform::render::Image frame_;
};

// A press and then the OSD's frame at 2x showing its new level (the bar's short animation
// completes at once, so the frame shows the level the press set), set against copying a
// frame of the OSD's size.
void BM_KeyPressAndOSDFrameAt2x(benchmark::State& state) {
    attachDisplays(1);
    KeyPresses press;
    press(); // the first press makes the OSD's window
    OSDFrame frame(pressedDisplay().id());
    platform::ui::setAnimationsCompleteImmediately(true);
    bench::runAgainstFloor(
        state, frameCopyFloor<frameBytes(noctavo::osdSize, noctavo::osdSize, kScale)>(), [&] {
            press();
            frame();
        });
    platform::ui::setAnimationsCompleteImmediately(false);
}
BENCHMARK(BM_KeyPressAndOSDFrameAt2x)->Unit(benchmark::kMicrosecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
