/*
 * Measures MainExecutor's cost for posting tasks, firing timers and cancelling timers, each on its
 * own executor built over a VirtualClock. An ExecutorDriver drains posted tasks with runUntilIdle
 * or moves the virtual clock forward with advance, so that the timers scheduled in an iteration
 * fire within that same iteration. The items-processed figure gives the cost per task or timer, at
 * 1 and at 1000 of them per iteration.
 */
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <benchmark/benchmark.h>

using namespace std::chrono_literals;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;
using platform::runtime::VirtualClock;

namespace {

void PostAndRun(benchmark::State& state) {
    MainExecutor executor(std::make_unique<VirtualClock>());
    ExecutorDriver driver(executor);
    int64_t ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            executor.post([&ran] { ++ran; });
        }
        driver.runUntilIdle();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PostAndRun)->Arg(1)->Arg(1000);

void ScheduleAndFireTimers(benchmark::State& state) {
    MainExecutor executor(std::make_unique<VirtualClock>());
    ExecutorDriver driver(executor);
    int64_t fired = 0;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            // Delays run from 0 to 96 ms (i % 97; i = 500 gives 15 ms), so the 100 ms advance
            // below passes every one of them.
            executor.scheduleAfter(std::chrono::milliseconds(i % 97), [&fired] { ++fired; });
        }
        driver.advance(100ms);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ScheduleAndFireTimers)->Arg(1)->Arg(1000);

void CancelPendingTimers(benchmark::State& state) {
    MainExecutor executor(std::make_unique<VirtualClock>());
    for (auto _ : state) {
        auto id = executor.scheduleAfter(10ms, [] {});
        executor.cancelTimer(id);
    }
}
BENCHMARK(CancelPendingTimers);

} // namespace

BENCHMARK_MAIN();
