#include "Floor.hpp"
#include "Sweep.hpp"
#include "app-frame/StatusBarController.hpp"
#include "app/NoctavoApp.hpp"
#include "engine/DisplayManager.hpp"
#include "engine/GammaViewController.hpp"
#include "platform/appkit/Storyboard.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/appkit/WindowServer.hpp"
#include "platform/displays/Geometry.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/OtherWindows.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr double kScale = 2;

bool launched = false;

// The desktop of the benchmarks: two displays, settings in a folder of their own, the
// application made (not launched).
noctavo::NoctavoApp& application() {
    static auto* app = [] {
        std::string folder = std::filesystem::temp_directory_path() / "noctavo-bench-XXXXXX";
        if (mkdtemp(folder.data())) {
            setenv("NOCTAVO_CONFIG_DIR", folder.c_str(), 1);
        }
        platform::sim::SimulatedDesktop::install();
        auto& executor = platform::runtime::ExecutorDriver::shared();
        executor.useVirtualClock();
        auto storyboard = std::make_shared<platform::appkit::Storyboard>();
        noctavo::registerEngineWindows(*storyboard);
        platform::appkit::Storyboard::setMainStoryboard(storyboard);
        auto& desktop = platform::sim::SimulatedDesktop::shared();
        for (uint32_t serial : {1u, 2u}) {
            platform::sim::DisplaySetup spec;
            spec.name = serial == 1 ? "Built-in Display" : "LG UltraFine";
            spec.serial = serial;
            spec.size = {1440, 900};
            spec.position = platform::Point{1440.0 * (serial - 1), 0};
            desktop.plugDisplay(spec);
        }
        executor.runUntilIdle();
        return new noctavo::NoctavoApp;
    }();
    return *app;
}

void settle() {
    platform::runtime::ExecutorDriver::shared().runUntilIdle();
}

noctavo::NoctavoApp& launchedApplication() {
    auto& app = application();
    if (!launched) {
        launched = true;
        app.launch();
        settle();
    }
    return app;
}

// The panel's window on the screen (global top-left points).
platform::Rect panelRegion() {
    const auto window = application().appDelegate->statusBar->window();
    const double primaryHeight =
        platform::appkit::WindowServer::shared().screenLayouts().front().frameTopLeft.height();
    return platform::flipped(window->frame(), primaryHeight);
}

// What a user sees of the panel: the compositor's picture of its window's region, the
// desktop under the panel with the panel drawn over it as the window server shows it.
platform::render::Image panelFrame() {
    return platform::sim::DesktopPicture::renderRegion(panelRegion(), kScale);
}

// The master brightness of the step-th frame: a new value each time.
float brightnessAt(long step) {
    return static_cast<float>(bench::sweep(step, 0.2, 0.9));
}

// The floor: copying one frame of the panel's size at 2x.
bench::Floor& copyOneFrame() {
    return bench::frameCopyFloor<bench::frameBytes(330, 400, kScale)>();
}

// Launch to the first rendered panel frame: the application's launch (display list, status
// item, observers), the panel's window and view tree, and its first frame. Once per process.
void BM_LaunchToFirstPanelFrameAt2x(benchmark::State& state) {
    auto& app = application();
    auto& floor = copyOneFrame();
    if (launched) {
        state.SkipWithError("the application launches once per process");
        return;
    }
    launched = true;
    bench::runAgainstFloor(state, floor, [&] {
        app.launch();
        app.appDelegate->statusBar->showPopover();
        settle();
        benchmark::DoNotOptimize(panelFrame());
    });
}
BENCHMARK(BM_LaunchToFirstPanelFrameAt2x)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opening a torn-down panel to its first frame: the window and view tree are built anew, and
// show a brightness they never showed (it changed while the panel was closed).
void BM_OpenPanelToFirstFrameAt2x(benchmark::State& state) {
    auto& bar = *launchedApplication().appDelegate->statusBar;
    auto& manager = noctavo::DisplayManager::shared();
    long frame = 0;
    bench::runAgainstFloor(state, copyOneFrame(), [&] {
        bar.hidePopover();
        manager.setBrightness(brightnessAt(++frame));
        platform::runtime::ExecutorDriver::shared().advance(std::chrono::milliseconds(2000));
        bar.showPopover();
        settle();
        benchmark::DoNotOptimize(panelFrame());
    });
}
BENCHMARK(BM_OpenPanelToFirstFrameAt2x)->Unit(benchmark::kMillisecond);

// One panel frame after the master slider moves to a new value (every display row follows).
void BM_PanelFrameAfterSliderChangeAt2x(benchmark::State& state) {
    auto& bar = *launchedApplication().appDelegate->statusBar;
    bar.showPopover();
    settle();
    auto& manager = noctavo::DisplayManager::shared();
    long frame = 0;
    bench::runAgainstFloor(state, copyOneFrame(), [&] {
        manager.setBrightness(brightnessAt(++frame));
        settle();
        benchmark::DoNotOptimize(panelFrame());
    });
}
BENCHMARK(BM_PanelFrameAfterSliderChangeAt2x)->Unit(benchmark::kMillisecond);

// One frame of an unchanged panel while the desktop under it changes: another application's
// window behind the panel takes a new colour each frame, so the panel's material blurs new
// pixels every time.
void BM_PanelFrameOverChangingDesktopAt2x(benchmark::State& state) {
    auto& bar = *launchedApplication().appDelegate->statusBar;
    bar.showPopover();
    settle();
    auto& others = platform::sim::OtherWindows::shared();
    // A little larger than the panel: the blur reads around what it covers.
    const platform::Rect under = platform::graphics::insetBy(bar.window()->frame(), -40, -40);
    int window = 0;
    long frame = 0;
    bench::runAgainstFloor(state, copyOneFrame(), [&] {
        others.close(window);
        const double level = bench::sweep(++frame, 0.1, 0.9);
        window = others.open(under, platform::graphics::RGBA{level, 1 - level, 0.5, 1});
        benchmark::DoNotOptimize(panelFrame());
    });
    others.close(window);
}
BENCHMARK(BM_PanelFrameOverChangingDesktopAt2x)->Unit(benchmark::kMillisecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
