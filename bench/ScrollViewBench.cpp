#include "Floor.hpp"
#include "platform/render/Image.hpp"
#include "platform/ui/UI.hpp"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// A 240 x 320 list of 60 labelled rows, each with a swatch: longer than it shows.
View longList() {
    std::vector<View> rows;
    for (int i = 0; i < 60; ++i) {
        rows.push_back(HStack({Text("Display " + std::to_string(i)), Spacer(),
                               RoundedRectangle(4).fill(Color::gray(i % 10 / 10.0)).frame(30, 16)})
                           .padding(6));
    }
    return ScrollView(ScrollAxis::vertical, true, VStack({.spacing = 0}, std::move(rows)))
        .frame(240, 320);
}

constexpr double kScale = 2;
constexpr size_t kFrameBytes = bench::frameBytes(240, 320, kScale);

// The floor: copying one frame at 2x.
BENCHMARK(bench::copyOneFrame<kFrameBytes>)
    ->Name("BM_CopyOneListFrame")
    ->Unit(benchmark::kMicrosecond);

// One wheel click, down then up again: the list moves a line, is laid out and drawn once.
void BM_ListAfterWheelClickAt2x(benchmark::State& state) {
    ViewHost host(longList());
    host.update();
    platform::input::InputEvent click;
    click.type = platform::input::EventType::scrollWheel;
    int turn = 0;
    bench::runAgainstFloor(state, bench::frameCopyFloor<kFrameBytes>(), [&] {
        click.scrollingDeltaY = click.deltaY = ++turn % 2 ? -1 : 1;
        benchmark::DoNotOptimize(host.scrollWheel({120, 160}, click));
        benchmark::DoNotOptimize(host.renderImage(kScale));
    });
}
BENCHMARK(BM_ListAfterWheelClickAt2x)->Unit(benchmark::kMillisecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
