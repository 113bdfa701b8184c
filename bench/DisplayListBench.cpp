#include "EngineDesktop.hpp"
#include "Floor.hpp"
#include "engine/DisplayManager.hpp"
#include "platform/runtime/ExecutorDriver.hpp"

#include <benchmark/benchmark.h>

using platform::runtime::ExecutorDriver;
using namespace bench;

namespace {

// The display-list rebuild with this many displays attached (the engine lists 16 of them).
void BM_Rebuild(benchmark::State& state) {
    attachDisplays(static_cast<int>(state.range(0)));
    auto& manager = noctavo::DisplayManager::shared();
    auto& executor = ExecutorDriver::shared();
    bench::runAgainstFloor(state, scaleOneTable(), [&] {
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
    bench::runAgainstFloor(state, scaleOneTable(), [&] {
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

NOCTAVO_BENCHMARK_MAIN()
