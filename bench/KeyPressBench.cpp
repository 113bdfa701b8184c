#include "Floor.hpp"
#include "engine/DisplayManager.hpp"
#include "engine/GammaViewController.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/appkit/Storyboard.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using platform::runtime::ExecutorDriver;
using platform::sim::SimulatedDesktop;

namespace {

constexpr float kStep = 0.0625f;

// The floor: copying and scaling one gamma table, 3 × 256 floats.
double scaleOneTableNs() {
    static const double ns = [] {
        std::vector<float> from(3 * 256, 0.5f), to(3 * 256);
        float factor = 0.6f;
        return bench::floorNanoseconds([&] {
            benchmark::DoNotOptimize(factor);
            for (size_t i = 0; i < from.size(); ++i) {
                to[i] = from[i] * factor;
            }
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        });
    }();
    return ns;
}

// The settings live in a fresh folder on disk, the main thread runs on the virtual clock (so
// no debounce fires inside a measurement), the simulated desktop is installed and the
// engine's windows are defined.
void prepareProcess() {
    static const bool prepared = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "noctavo-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern.data())) {
            setenv("NOCTAVO_CONFIG_DIR", made, 1);
        }
        ExecutorDriver::shared().useVirtualClock();
        SimulatedDesktop::install();
        auto storyboard = std::make_shared<platform::appkit::Storyboard>();
        noctavo::registerEngineWindows(*storyboard);
        platform::appkit::Storyboard::setMainStoryboard(storyboard);
        return true;
    }();
    (void)prepared;
}

// The displays this benchmark plugged, so that the next one starts from none.
std::vector<platform::displays::DisplayID>& plugged() {
    static std::vector<platform::displays::DisplayID> ids;
    return ids;
}

void plugOne() {
    platform::sim::DisplaySetup setup;
    setup.name = "LG " + std::to_string(plugged().size() + 1);
    plugged().push_back(SimulatedDesktop::shared().plugDisplay(setup));
}

// `count` displays attached, the display list built, the pointer on the last display (the
// last one the lookup of the display under the pointer reaches).
void attachDisplays(int count) {
    prepareProcess();
    auto& desktop = SimulatedDesktop::shared();
    for (auto id : plugged()) {
        desktop.unplugDisplay(id);
    }
    plugged().clear();
    for (int i = 0; i < count; ++i) {
        plugOne();
    }
    auto& executor = ExecutorDriver::shared();
    executor.runUntilIdle();
    noctavo::DisplayManager::shared().reconfigure();
    executor.runUntilIdle();
    const auto screens = platform::appkit::Screen::screens();
    if (!screens.empty()) {
        const auto frame = screens.back()->frame();
        desktop.movePointer({frame.midX(), frame.midY()});
    }
}

// F1 then F2, again and again, on the display under the pointer: the whole main-thread job
// of a press (the level, the gamma write, the curve point, the OSD) and the main-queue work
// it leaves behind. With `saveEachPress` the settings file is also written before the next
// press, as it was when every press saved on the main thread.
void pressBrightnessKeys(benchmark::State& state, bool saveEachPress) {
    attachDisplays(static_cast<int>(state.range(0)));
    auto& manager = noctavo::DisplayManager::shared();
    auto& executor = ExecutorDriver::shared();
    int press = 0;
    bench::runAgainstFloor(state, scaleOneTableNs(), [&] {
        manager.handleBrightnessKey(press++ % 2 == 0 ? -kStep : kStep);
        executor.runUntilIdle();
        if (saveEachPress) {
            platform::defaults::UserDefaults::standard().synchronize();
        }
    });
}

void BM_ScaleOneGammaTable(benchmark::State& state) {
    std::vector<float> from(3 * 256, 0.5f), to(3 * 256);
    float factor = 0.6f;
    bench::runAgainstFloor(state, scaleOneTableNs(), [&] {
        benchmark::DoNotOptimize(factor);
        for (size_t i = 0; i < from.size(); ++i) {
            to[i] = from[i] * factor;
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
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

// The display-list rebuild with this many displays attached (the engine lists 16 of them).
void BM_Rebuild(benchmark::State& state) {
    attachDisplays(static_cast<int>(state.range(0)));
    auto& manager = noctavo::DisplayManager::shared();
    auto& executor = ExecutorDriver::shared();
    bench::runAgainstFloor(state, scaleOneTableNs(), [&] {
        manager.reconfigure();
        executor.runUntilIdle();
    });
}
BENCHMARK(BM_Rebuild)->Arg(4)->Arg(16)->Arg(50)->Unit(benchmark::kMillisecond);

// Plugging displays one by one up to the argument. Each plug calls the application's
// reconfiguration callback once per attached display and once for the new one, and the
// application rebuilds the display list on every call: the rebuilds run here in its place.
void BM_PlugDisplaysOneByOne(benchmark::State& state) {
    auto& manager = noctavo::DisplayManager::shared();
    auto& executor = ExecutorDriver::shared();
    bench::runAgainstFloor(state, scaleOneTableNs(), [&] {
        state.PauseTiming();
        attachDisplays(0);
        state.ResumeTiming();
        for (int count = 1; count <= state.range(0); ++count) {
            plugOne();
            for (int call = 0; call <= count; ++call) {
                manager.reconfigure();
                executor.runUntilIdle();
            }
        }
    });
}
BENCHMARK(BM_PlugDisplaysOneByOne)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
