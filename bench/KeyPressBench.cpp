#include "EngineDesktop.hpp"
#include "Floor.hpp"
#include "engine/DisplayManager.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/runtime/ExecutorDriver.hpp"

#include <benchmark/benchmark.h>

using platform::runtime::ExecutorDriver;
using namespace bench;

namespace {

constexpr float kStep = 0.0625f;

// F1 then F2, again and again, on the display under the pointer: the whole main-thread job
// of a press (the level, the gamma write, the curve point, the OSD) and the main-queue work
// it leaves behind. With `saveEachPress` the settings file is also written before the next
// press, as it was when every press saved on the main thread.
void pressBrightnessKeys(benchmark::State& state, bool saveEachPress) {
    attachDisplays(static_cast<int>(state.range(0)));
    auto& manager = noctavo::DisplayManager::shared();
    auto& executor = ExecutorDriver::shared();
    int press = 0;
    bench::runAgainstFloor(state, scaleOneTable(), [&] {
        manager.handleBrightnessKey(press++ % 2 == 0 ? -kStep : kStep);
        executor.runUntilIdle();
        if (saveEachPress) {
            platform::defaults::UserDefaults::standard().synchronize();
        }
    });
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

} // namespace

NOCTAVO_BENCHMARK_MAIN()
