#include "Floor.hpp"
#include "platform/keyboard/LayoutKey.hpp"
#include "platform/render/Image.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/UI.hpp"
#include "ui-kit/TextInputView.hpp"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using namespace platform::ui;

namespace {

constexpr double kScale = 2;
constexpr double kWidth = 240;
constexpr double kHeight = 60;
constexpr size_t kFrameBytes = bench::frameBytes(kWidth, kHeight, kScale);

// The floor: copying one frame of the input's size at 2x.
BENCHMARK(bench::copyOneFrame<kFrameBytes>)
    ->Name("BM_CopyOneInputFrame")
    ->Unit(benchmark::kMicrosecond);

platform::input::InputEvent keyDown(platform::keyboard::LayoutKey key) {
    platform::input::InputEvent event;
    event.type = platform::input::EventType::keyDown;
    event.keyCode = platform::keyboard::qwertyKeyCode(key);
    return event;
}

// A text input of the kit, being edited: each key adds a letter, so each key shows a new text;
// every 24 letters the text is set back from outside the field (the field takes it at the next
// key). `draw`: each key's frame is drawn at 2x too.
void typeIntoInput(benchmark::State& state, bool draw) {
    platform::sim::SimulatedDesktop::install(); // the keyboard layout
    const std::string start = "Built-in Retina Display";
    auto text = std::make_shared<std::string>(start);
    auto writes = std::make_shared<int64_t>(0);
    const Binding<std::string> binding([text] { return *text; },
                                       [text, writes](const std::string& v) {
                                           *text = v;
                                           ++*writes;
                                       });
    ViewHost host(View(kelvara::TextInputView{"Name", "Display name", binding})
                      .id("input")
                      .frame(kWidth, kHeight),
                  platform::Size{kWidth, kHeight});
    const auto input = host.frameOf("input").value_or(platform::Rect{});
    const platform::Point field{input.midX(), input.maxY() - 6}; // below the label
    host.mouseDown(field);
    host.mouseUp(field);
    // Every letter, typed in turn: a run of 24 starts where the last one ended, so a text comes
    // back only after 13 runs.
    using K = platform::keyboard::LayoutKey;
    constexpr K kLetters[] = {K::q, K::w, K::e, K::r, K::t, K::y, K::u, K::i, K::o,
                              K::p, K::a, K::s, K::d, K::f, K::g, K::h, K::j, K::k,
                              K::l, K::z, K::x, K::c, K::v, K::b, K::n, K::m};
    constexpr long kCount = sizeof(kLetters) / sizeof(kLetters[0]);
    constexpr long kRun = 24;
    long press = 0;
    bench::runAgainstFloor(state, bench::frameCopyFloor<kFrameBytes>(), [&] {
        ++press;
        if (press % kRun == 0) {
            *text = start;
        }
        host.keyDown(keyDown(kLetters[press % kCount]));
        host.update();
        if (draw) {
            benchmark::DoNotOptimize(host.renderImage(kScale));
        }
    });
    if (*writes != press) { // each key, the first run outside the timing's too
        state.SkipWithError("the keys did not reach the field");
    }
}

// One key: the field's text changes, the input evaluates again and is laid out.
void BM_KeyIntoTextInput(benchmark::State& state) {
    typeIntoInput(state, false);
}
BENCHMARK(BM_KeyIntoTextInput)->Unit(benchmark::kMicrosecond);

// The same, with the frame a person sees after the key, at 2x.
void BM_KeyIntoTextInputWithFrameAt2x(benchmark::State& state) {
    typeIntoInput(state, true);
}
BENCHMARK(BM_KeyIntoTextInputWithFrameAt2x)->Unit(benchmark::kMicrosecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
