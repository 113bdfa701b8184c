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

// One wheel click: the list moves a line, is laid out and drawn once. The clicks sweep down the
// list to its end and back up, so each frame shows the list at another place than the last.
void BM_ListAfterWheelClickAt2x(benchmark::State& state) {
    ViewHost host(longList());
    host.update();
    platform::input::InputEvent click;
    click.type = platform::input::EventType::scrollWheel;
    click.scrollingDeltaY = click.deltaY = -1;
    bench::runAgainstFloor(state, bench::frameCopyFloor<kFrameBytes>(), [&] {
        if (!host.scrollWheel({120, 160}, click)) { // at an end: turn round
            click.scrollingDeltaY = click.deltaY = -click.deltaY;
            host.scrollWheel({120, 160}, click);
        }
        benchmark::DoNotOptimize(host.renderImage(kScale));
    });
}
BENCHMARK(BM_ListAfterWheelClickAt2x)->Unit(benchmark::kMillisecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
