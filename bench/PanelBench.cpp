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
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr double kScale = 2;

void settle() {
    platform::runtime::ExecutorDriver::shared().runUntilIdle();
}

// The desktop of the benchmarks: two displays, settings in a folder of their own.
void installDesktop() {
    [[maybe_unused]] static const bool installed = [] {
        std::string folder = std::filesystem::temp_directory_path() / "noctavo-bench-XXXXXX";
        if (mkdtemp(folder.data())) {
            setenv("NOCTAVO_CONFIG_DIR", folder.c_str(), 1);
        }
        platform::sim::SimulatedDesktop::install();
        platform::runtime::ExecutorDriver::shared().useVirtualClock();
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
        settle();
        return true;
    }();
}

std::unique_ptr<noctavo::NoctavoApp>& currentApplication() {
    static auto* app = new std::unique_ptr<noctavo::NoctavoApp>();
    return *app;
}

// Lets go of the application as a process that launches another needs: its panel is torn
// down as a closed one is, and the tie between the status-bar controller and the delegate of
// its item's window, which hold each other for the life of the process, is cut, so that the
// controller leaves now with its status item. The timers it left then run out, and the memory
// it freed goes back to the system: the next launch, as a new process's would, draws in memory
// fresh from the kernel, not in whatever the one before left in the heap (which made the
// figure jump between two costs from run to run).
void letGo(std::unique_ptr<noctavo::NoctavoApp>& app) {
    if (auto& bar = app->appDelegate->statusBar) {
        bar->setWindow(nullptr);
        if (bar->delegate) {
            bar->delegate->statusBarController.reset();
        }
        bar.reset();
    }
    app.reset();
    platform::runtime::ExecutorDriver::shared().advance(std::chrono::seconds(5));
    malloc_trim(0);
}

// A new application on the desktop, made and not launched, in place of the one before.
noctavo::NoctavoApp& newApplication() {
    installDesktop();
    if (currentApplication()) {
        letGo(currentApplication());
    }
    currentApplication() = std::make_unique<noctavo::NoctavoApp>();
    return *currentApplication();
}

// The application on the desktop, launched.
noctavo::NoctavoApp& launchedApplication() {
    if (!currentApplication() || !currentApplication()->appDelegate->initialized) {
        newApplication().launch();
        settle();
    }
    return *currentApplication();
}

// The panel's window on the screen (global top-left points).
platform::Rect panelRegion(const noctavo::NoctavoApp& app) {
    const auto window = app.appDelegate->statusBar->window();
    const double primaryHeight =
        platform::appkit::WindowServer::shared().screenLayouts().front().frameTopLeft.height();
    return platform::flipped(window->frame(), primaryHeight);
}

// What a user sees of the panel: the compositor's picture of its window's region, the
// desktop under the panel with the panel drawn over it as the window server shows it.
platform::render::Image panelFrame(const noctavo::NoctavoApp& app) {
    return platform::sim::DesktopPicture::renderRegion(panelRegion(app), kScale);
}

// The master brightness of the step-th frame: a new value each time.
float brightnessAt(long step) {
    return static_cast<float>(bench::sweep(step, 0.2, 0.9));
}

// The floor: copying one frame of the panel's size at 2x.
bench::Floor& copyOneFrame() {
    return bench::frameCopyFloor<bench::frameBytes(330, 400, kScale)>();
}

// Launch to the first rendered panel frame: a new application's launch (display list, status
// item, observers), the panel's window and view tree, and its first frame. The application
// launched before it is let go first, outside the timing; what a process does once (its shared
// services made, its fonts loaded) falls to the run before the timed ones.
void BM_LaunchToFirstPanelFrameAt2x(benchmark::State& state) {
    noctavo::NoctavoApp* app = nullptr;
    bench::runAgainstFloor(
        state, copyOneFrame(),
        [&] {
            app->launch();
            app->appDelegate->statusBar->showPopover();
            settle();
            benchmark::DoNotOptimize(panelFrame(*app));
        },
        [&] { app = &newApplication(); });
}
BENCHMARK(BM_LaunchToFirstPanelFrameAt2x)->Unit(benchmark::kMillisecond);

// Opening a torn-down panel to its first frame: the window and view tree are built anew, and
// show a brightness they never showed (it changed while the panel was closed).
void BM_OpenPanelToFirstFrameAt2x(benchmark::State& state) {
    const auto& app = launchedApplication();
    auto& bar = *app.appDelegate->statusBar;
    auto& manager = noctavo::DisplayManager::shared();
    long frame = 0;
    bench::runAgainstFloor(state, copyOneFrame(), [&] {
        bar.hidePopover();
        manager.setBrightness(brightnessAt(++frame));
        platform::runtime::ExecutorDriver::shared().advance(std::chrono::milliseconds(2000));
        bar.showPopover();
        settle();
        benchmark::DoNotOptimize(panelFrame(app));
    });
}
BENCHMARK(BM_OpenPanelToFirstFrameAt2x)->Unit(benchmark::kMillisecond);

// One panel frame after the master slider moves to a new value (every display row follows).
void BM_PanelFrameAfterSliderChangeAt2x(benchmark::State& state) {
    const auto& app = launchedApplication();
    auto& bar = *app.appDelegate->statusBar;
    bar.showPopover();
    settle();
    auto& manager = noctavo::DisplayManager::shared();
    long frame = 0;
    bench::runAgainstFloor(state, copyOneFrame(), [&] {
        manager.setBrightness(brightnessAt(++frame));
        settle();
        benchmark::DoNotOptimize(panelFrame(app));
    });
}
BENCHMARK(BM_PanelFrameAfterSliderChangeAt2x)->Unit(benchmark::kMillisecond);

// One frame of an unchanged panel while the desktop under it changes: another application's
// window behind the panel takes a new colour each frame, so the panel's material blurs new
// pixels every time.
void BM_PanelFrameOverChangingDesktopAt2x(benchmark::State& state) {
    const auto& app = launchedApplication();
    auto& bar = *app.appDelegate->statusBar;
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
        benchmark::DoNotOptimize(panelFrame(app));
    });
    others.close(window);
}
BENCHMARK(BM_PanelFrameOverChangingDesktopAt2x)->Unit(benchmark::kMillisecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
