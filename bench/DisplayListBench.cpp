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

// Plugging displays one by one up to the argument, with the application launched: each plug
// reaches it as in the program, through its screen-parameter observer and through its
// registered reconfiguration callback, which the display services call once per attached
// display and once for the new one, and the rebuilds those ask for run on the main thread.
void BM_PlugDisplaysOneByOne(benchmark::State& state) {
    launchApplication();
    attachDisplays(0);
    takeInReconfigurations();
    bench::runAgainstFloor(state, scaleOneTable(), [&] {
        for (int count = 1; count <= state.range(0); ++count) {
            plugOne();
            takeInReconfigurations();
        }
    });
}
BENCHMARK(BM_PlugDisplaysOneByOne)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
