#include "Floor.hpp"
#include "Sweep.hpp"
#include "platform/render/Image.hpp"
#include "platform/ui/UI.hpp"
#include "platform/ui/VisualEffectView.hpp"

#include <benchmark/benchmark.h>

using namespace platform::ui;

namespace {

// A slider row like the popover's: name, track with fill, symbol and knob.
View sliderRow(const std::string& name, float p) {
    const double W = 200, H = 22, w = W - H;
    return VStack(
        {.spacing = 5},
        {Text(name).font(Font::system(21, FontWeight::heavy)).lineLimit(1).minimumScaleFactor(0.75),
         ZStack(
             Alignment::leading(),
             {Rectangle().fill(Color::black().opacity(0.1)),
              ZStack(
                  Alignment::leading(),
                  {Rectangle().fill(Color::hsb(0.08, 0.42, 1)).frame({.width = p * w + H / 2}),
                   Image::system("sun.max.fill")
                       .resizable()
                       .frame(12, 12)
                       .frame(H - 7, H - 7)
                       .foregroundColor(Color::black().opacity(0.9))
                       .offset(3, 0),
                   ZStack({Circle()
                               .fill(Color::hsb(0.11, 0.82, 1))
                               .shadow(Color::black().opacity(0.3), 5, -1, 0),
                           Text(std::to_string(static_cast<int>(p * 100)))
                               .font(Font::system(8, FontWeight::medium, FontDesign::monospaced))})
                       .frame(H, H, Alignment::trailing())
                       .offset(p * w, 0)})})
             .frame(W, H)
             .clipShape(RoundedRectangle(20, CornerStyle::continuous))
             .shadow(Color::black().opacity(0.05), 4, 0, 3)});
}

// Fills the 330 x 300 popover: rows and a button bar on a rounded, shadowed card.
View popover(float all = 0.7f, float builtIn = 0.4f, float external = 0.9f) {
    return VStack({.alignment = HorizontalAlignment::leading, .spacing = 0},
                  {VStack({sliderRow("All displays", all), sliderRow("Built-in Display", builtIn),
                           sliderRow("LG UltraFine", external)})
                       .padding(Edge::bottom),
                   HStack({Button(HStack({.spacing = 4}, {Image::system("gear"), Text("Settings")}),
                                  [] {}),
                           Spacer(0.0), Button("Quit", [] {})})
                       .font(Font::system(11, FontWeight::semibold))})
        .frame({.width = 250, .alignment = Alignment::top()})
        .padding(EdgeInsets{20, 40, 36, 40})
        .background(RoundedRectangle(22, CornerStyle::continuous)
                        .fill(Color::gray(0.92, 0.9))
                        .padding(EdgeInsets{0, 20, 20, 20})
                        .shadow(Color::black().opacity(0.3), 4, 0, 4))
        .frame(330, 300);
}

constexpr double kScale = 2;
constexpr size_t kFrameBytes = bench::frameBytes(330, 300, kScale);

// The floor: copying one frame at 2x.
BENCHMARK(bench::copyOneFrame<kFrameBytes>)->Name("BM_CopyOneFrame")->Unit(benchmark::kMicrosecond);

// Drawing an up-to-date tree (what every frame of an animation costs).
void BM_DrawPopoverAt2x(benchmark::State& state) {
    ViewHost host(popover());
    host.update();
    bench::runAgainstFloor(state, bench::frameCopyFloor<kFrameBytes>(),
                           [&] { benchmark::DoNotOptimize(host.renderImage(kScale)); });
}
BENCHMARK(BM_DrawPopoverAt2x)->Unit(benchmark::kMillisecond);

// A slider moves to a new value (argument 0: one display's slider; 1: "All displays", which
// moves every row): new values for the tree, then body evaluation, layout and drawing of the
// frame.
void BM_PopoverAfterValueChangeAt2x(benchmark::State& state) {
    ViewHost host(popover());
    host.update();
    const bool everyRow = state.range(0) == 1;
    long frame = 0;
    bench::runAgainstFloor(state, bench::frameCopyFloor<kFrameBytes>(), [&] {
        const auto step = static_cast<float>(bench::sweep(++frame, 0, 0.1));
        host.setRootView(everyRow ? popover(0.7f + step, 0.4f + step, 0.9f - step)
                                  : popover(0.7f, 0.4f + step, 0.9f));
        benchmark::DoNotOptimize(host.renderImage(kScale));
    });
}
BENCHMARK(BM_PopoverAfterValueChangeAt2x)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
