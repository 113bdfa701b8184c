#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bench {

using Clock = std::chrono::steady_clock;

// How long one timed sample lasts, about: long enough that reading the clock is lost in it,
// short enough that a run holds many samples.
constexpr double kSampleNs = 20'000;

inline double nanosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// The middle of the samples (the mean of the two middle ones for an even count).
inline double median(std::vector<double> samples) {
    if (samples.empty()) {
        return 0;
    }
    const size_t middle = samples.size() / 2;
    std::nth_element(samples.begin(), samples.begin() + middle, samples.end());
    const double upper = samples[middle];
    if (samples.size() % 2 == 1) {
        return upper;
    }
    return (*std::max_element(samples.begin(), samples.begin() + middle) + upper) / 2;
}

// A reference operation, timed in samples between the batches of the benchmark set against
// it, so that both see the same machine at the same moments and their ratio keeps only what
// the benchmarked code costs.
class Floor {
public:
    explicit Floor(std::function<void()> operation) : operation_(std::move(operation)) {
        operation_(); // warm caches and page tables first
        const auto start = Clock::now();
        operation_();
        batch_ = std::clamp(static_cast<int>(kSampleNs / std::max(nanosecondsSince(start), 1.0)), 1,
                            4096);
    }

    // Runs one sample and returns its time per operation, in nanoseconds.
    double sample() {
        const auto start = Clock::now();
        for (int i = 0; i < batch_; ++i) {
            operation_();
        }
        const double took = nanosecondsSince(start);
        lastSampleNs_ = took;
        return took / batch_;
    }

    // How long the last sample took in all.
    double lastSampleNs() const { return lastSampleNs_; }

private:
    std::function<void()> operation_;
    int batch_ = 1;
    double lastSampleNs_ = 0;
};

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

// Reads `bytes` bytes once, sixteen at a time into four independent sums, kept from being
// optimised away: the operation a floor of reading memory times (a copy moves twice the bytes,
// and reading is what a reduction over a frame cannot do without). The bytes come from a block
// that stays in the nearest cache, read over and over: no reading of as many bytes, wherever
// they lie, costs less. A buffer as large as the figure's would be no floor: the benchmark
// reading its frame again and again keeps that frame in the cache and pushes the floor's
// bytes out, so the floor would read from memory what the figure finds at hand.
class ByteRead {
public:
    explicit ByteRead(size_t bytes)
        : bytes_((bytes + 63) / 64 * 64), block_(std::min(bytes_, kBlockBytes), 1) {}

    void operator()() {
        for (size_t done = 0; done < bytes_; done += block_.size()) {
            readOnce(block_.data(), std::min(block_.size(), bytes_ - done));
        }
    }

private:
    // Well inside the first-level data cache of any current processor; a multiple of 64.
    static constexpr size_t kBlockBytes = 16 << 10;

    // Reads `count` bytes, a multiple of 64.
    static void readOnce(const unsigned char* at, size_t count) {
        const unsigned char* end = at + count;
#if defined(__SSE2__)
        __m128i a = _mm_setzero_si128(), b = a, c = a, d = a;
        for (; at < end; at += 64) {
            const auto* p = reinterpret_cast<const __m128i*>(at);
            a = _mm_add_epi64(a, _mm_loadu_si128(p));
            b = _mm_add_epi64(b, _mm_loadu_si128(p + 1));
            c = _mm_add_epi64(c, _mm_loadu_si128(p + 2));
            d = _mm_add_epi64(d, _mm_loadu_si128(p + 3));
        }
        __m128i sum = _mm_add_epi64(_mm_add_epi64(a, b), _mm_add_epi64(c, d));
#else
        uint64_t sum = 0;
        for (; at < end; ++at) {
            sum += *at;
        }
#endif
        benchmark::DoNotOptimize(sum);
    }

    size_t bytes_;
    std::vector<unsigned char> block_;
};

// The floor of reading `bytes` bytes once.
inline Floor readFloor(size_t bytes) {
    auto read = std::make_shared<ByteRead>(bytes);
    return Floor([read] { (*read)(); });
}

// The floor of copying `bytes` bytes once.
inline Floor copyFloor(size_t bytes) {
    auto copy = std::make_shared<ByteCopy>(bytes);
    return Floor([copy] { (*copy)(); });
}

// What runs before each run of a body that needs nothing made afresh: nothing.
struct Unprepared {
    void operator()() const {}
};

// Runs the benchmark's loop, timed in groups of iterations of about one sample each, with a
// sample of the floor after each stretch of benchmark time as long as a floor sample (and at
// least ten samples long, so pausing the framework's timer stays out of its time column), and
// reports the medians of both beside each other: `figure_us` and `floor_us` per operation, and
// `x_floor`, how many floors one iteration costs. The framework's own time column is the mean
// of the same iterations. A body that needs something made afresh each time (a new
// application to launch) is given `prepare`: it runs before each run of the body, outside
// both timings, and each run is then timed alone.
template <class Body, class Prepare = Unprepared>
void runAgainstFloor(benchmark::State& state, Floor& floor, Body body, Prepare prepare = {}) {
    constexpr bool prepared = !std::is_same_v<Prepare, Unprepared>;
    int64_t group = 1;
    if (state.max_iterations > 1) {
        prepare();
        const auto start = Clock::now();
        body(); // a run outside the timed loop, which also warms what the body reaches
        const double once = std::max(nanosecondsSince(start), 1.0);
        group = prepared ? 1 : std::clamp<int64_t>(static_cast<int64_t>(kSampleNs / once), 1, 4096);
    }
    std::vector<double> figures;
    std::vector<double> floors;
    double sinceFloorNs = 0;
    int64_t inGroup = 0;
    auto groupStart = Clock::now();
    for (auto _ : state) {
        if constexpr (prepared) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
            groupStart = Clock::now();
        }
        body();
        if (++inGroup < group) {
            continue;
        }
        const double took = nanosecondsSince(groupStart);
        figures.push_back(took / static_cast<double>(inGroup));
        sinceFloorNs += took;
        if (floors.empty() || sinceFloorNs >= std::max(floor.lastSampleNs(), 10 * kSampleNs)) {
            state.PauseTiming();
            floors.push_back(floor.sample());
            state.ResumeTiming();
            sinceFloorNs = 0;
        }
        inGroup = 0;
        groupStart = Clock::now();
    }
    if (figures.empty() && inGroup > 0) {
        figures.push_back(nanosecondsSince(groupStart) / static_cast<double>(inGroup));
    }
    while (floors.size() < 5) {
        floors.push_back(floor.sample());
    }
    const double figure = median(figures);
    const double floorNs = median(floors);
    state.counters["figure_us"] = figure / 1000;
    state.counters["floor_us"] = floorNs / 1000;
    state.counters["x_floor"] = figure / floorNs;
}

// The bytes of one frame of `width` by `height` points at the scale, four a pixel.
constexpr size_t frameBytes(double width, double height, double scale) {
    return static_cast<size_t>(width * scale) * static_cast<size_t>(height * scale) * 4;
}

// The floor of copying one frame of `Bytes` bytes, one per process.
template <size_t Bytes>
Floor& frameCopyFloor() {
    static Floor floor = copyFloor(Bytes);
    return floor;
}

// The copy of one frame timed against its own floor: the row that shows what a floor costs.
template <size_t Bytes>
void copyOneFrame(benchmark::State& state) {
    ByteCopy copy(Bytes);
    runAgainstFloor(state, frameCopyFloor<Bytes>(), [&] { copy(); });
}

// The benchmarks' main: each benchmark runs three times and the console shows the mean, median
// and spread of the three; flags given on the command line come after these and win.
inline int runBenchmarks(int argc, char** argv) {
    std::vector<std::string> texts = {argv[0], "--benchmark_repetitions=3",
                                      "--benchmark_display_aggregates_only=true"};
    texts.insert(texts.end(), argv + 1, argv + argc);
    std::vector<char*> arguments;
    for (auto& text : texts) {
        arguments.push_back(text.data());
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#define NOCTAVO_BENCHMARK_MAIN()                                                                   \
    int main(int argc, char** argv) {                                                              \
        return bench::runBenchmarks(argc, argv);                                                   \
    }
