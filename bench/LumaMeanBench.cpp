#include "Floor.hpp"
#include "engine/DisplayLumaMean.hpp"

#include <benchmark/benchmark.h>
#include <vector>

using platform::capture::PixelBuffer;
using platform::capture::Plane;

namespace {

constexpr int kWidth = 5120, kHeight = 2880;
constexpr size_t kBytesPerRow = 5184; // rows padded as a capture's may be

// A 5K frame's luma plane with varied content.
PixelBuffer fiveKFrame() {
    Plane luma{kWidth, kHeight, kBytesPerRow, std::vector<uint8_t>(kBytesPerRow * kHeight)};
    for (size_t i = 0; i < luma.bytes.size(); ++i) {
        luma.bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    }
    return PixelBuffer(kWidth, kHeight, {std::move(luma)});
}

// The mean reads the top quarter of the picture: set against reading as many bytes.
void LumaMeanOf5KFrame(benchmark::State& state) {
    const PixelBuffer frame = fiveKFrame();
    const size_t measured = kBytesPerRow * (kHeight / 4);
    auto floor = bench::readFloor(measured);
    bench::runAgainstFloor(state, floor,
                           [&] { benchmark::DoNotOptimize(noctavo::averageLuminance(frame)); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * measured));
}
BENCHMARK(LumaMeanOf5KFrame)->Unit(benchmark::kMicrosecond);

// The same sum over the whole plane, against reading as many bytes.
void ByteSumOfWhole5KPlane(benchmark::State& state) {
    const PixelBuffer frame = fiveKFrame();
    const size_t all = frame.dataSizeOfPlane(0);
    auto floor = bench::readFloor(all);
    bench::runAgainstFloor(state, floor, [&] {
        benchmark::DoNotOptimize(noctavo::sumOfBytes(frame.baseAddressOfPlane(0), all));
    });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * all));
}
BENCHMARK(ByteSumOfWhole5KPlane)->Unit(benchmark::kMicrosecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
