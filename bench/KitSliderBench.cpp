#include "Floor.hpp"
#include "Sweep.hpp"
#include "platform/reactive/Published.hpp"
#include "platform/render/Image.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/UI.hpp"
#include "ui-kit/BigSurSlider.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/PopoverRoots.hpp"

#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace platform::ui;
using kelvara::BigSurSlider;
using kelvara::FlatButton;

namespace {

// Four slider values that the panel observes, as the display rows observe their displays.
struct Levels : platform::reactive::ObservableObject {
    std::array<platform::reactive::Published<float>, 4> values{
        platform::reactive::Published<float>(0.7f, this),
        platform::reactive::Published<float>(0.4f, this),
        platform::reactive::Published<float>(0.9f, this),
        platform::reactive::Published<float>(0.2f, this)};
};

// A column of four 200 x 22 sliders with symbols, each under a label, and a row of two flat
// buttons, in a KelvaraView: the popover's controls.
struct Column {
    std::shared_ptr<Levels> levels;
    View body(Context& context) const {
        context.observe(levels);
        std::vector<View> rows;
        for (auto& value : levels->values) {
            auto* v = &value;
            rows.push_back(VStack({.alignment = HorizontalAlignment::leading, .spacing = 4},
                                  {Text("Display").font(Font::system(13, FontWeight::bold)),
                                   BigSurSlider(Binding<float>([v] { return v->get(); },
                                                               [v](const float& x) { *v = x; }),
                                                {.image = "sun.max.fill",
                                                 .color = kelvara::palette::lightOrange(),
                                                 .backgroundColor = Color::black().opacity(0.1),
                                                 .knobColor = kelvara::palette::lightOrange()})}));
        }
        const auto buttonStyle = std::make_shared<FlatButton>(
            FlatButton::Options{.color = Color::black().opacity(0.1), .textColor = Color::black()});
        rows.push_back(HStack({Button("Settings", [] {}).buttonStyle(buttonStyle), Spacer(),
                               Button("Quit", [] {}).buttonStyle(buttonStyle)}));
        return VStack({.spacing = 10}, std::move(rows)).padding(20).frame(240, 320);
    }
};

constexpr double kScale = 2;
constexpr size_t kFrameBytes = bench::frameBytes(240, 320, kScale);

// The floor: copying one frame at 2x.
BENCHMARK(bench::copyOneFrame<kFrameBytes>)
    ->Name("BM_CopyOneColumnFrame")
    ->Unit(benchmark::kMicrosecond);

// One slider's value changes to a new value: the panel evaluates again, lays out and draws one
// frame.
void BM_SliderColumnAfterValueChangeAt2x(benchmark::State& state) {
    platform::sim::SimulatedDesktop::install(); // the sliders read the pointer's location
    auto levels = std::make_shared<Levels>();
    ViewHost host(kelvara::KelvaraView(kelvara::palette::red(), Column{levels}));
    host.update();
    long frame = 0;
    bench::runAgainstFloor(state, bench::frameCopyFloor<kFrameBytes>(), [&] {
        levels->values[1] = static_cast<float>(bench::sweep(++frame, 0.1, 0.9));
        host.update();
        benchmark::DoNotOptimize(host.renderImage(kScale));
    });
}
BENCHMARK(BM_SliderColumnAfterValueChangeAt2x)->Unit(benchmark::kMillisecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
