#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace bench {

// The fastest of a few timed batches of a reference operation, in nanoseconds per run. It is
// measured in the same process as the figures set against it, so machine speed and load
// cancel out of the ratio.
inline double floorNanoseconds(const std::function<void()>& operation, int batch = 64) {
    using Clock = std::chrono::steady_clock;
    operation(); // warm caches and page tables first
    double best = 1e300;
    for (int round = 0; round < 15; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < batch; ++i) {
            operation();
        }
        const std::chrono::duration<double, std::nano> took = Clock::now() - start;
        best = std::min(best, took.count() / batch);
    }
    return best;
}

// Copies a buffer of `bytes` bytes into another, kept from being optimised away: the operation
// a frame-copy floor times.
class ByteCopy {
public:
    explicit ByteCopy(size_t bytes) : from_(bytes, 1), to_(bytes) {}

    void operator()() {
        std::memcpy(to_.data(), from_.data(), from_.size());
        benchmark::DoNotOptimize(to_.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<unsigned char> from_;
    std::vector<unsigned char> to_;
};

// The floor of copying `bytes` bytes once.
inline double copyFloorNanoseconds(size_t bytes, int batch = 64) {
    ByteCopy copy(bytes);
    return floorNanoseconds([&] { copy(); }, batch);
}

// Runs the benchmark's loop and reports its time per iteration beside the floor: `floor_us`
// and `x_floor`, how many floors one iteration costs.
template <class Body>
void runAgainstFloor(benchmark::State& state, double floorNs, Body body) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (auto _ : state) {
        body();
    }
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    const double perIteration = took.count() / static_cast<double>(state.iterations());
    state.counters["floor_us"] = floorNs / 1000;
    state.counters["x_floor"] = perIteration / floorNs;
}

// The bytes of one frame of `width` by `height` points at the scale, four a pixel.
constexpr size_t frameBytes(double width, double height, double scale) {
    return static_cast<size_t>(width * scale) * static_cast<size_t>(height * scale) * 4;
}

// The floor of copying one frame of `Bytes` bytes, measured once per process.
template <size_t Bytes>
double frameCopyFloorNanoseconds() {
    static const double ns = copyFloorNanoseconds(Bytes);
    return ns;
}

// The copy of one frame timed against its own floor: the row that shows what a floor costs.
template <size_t Bytes>
void copyOneFrame(benchmark::State& state) {
    ByteCopy copy(Bytes);
    runAgainstFloor(state, frameCopyFloorNanoseconds<Bytes>(), [&] { copy(); });
}

} // namespace bench
