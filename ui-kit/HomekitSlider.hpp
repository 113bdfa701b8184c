#pragma once

#include "foundation/Atomic.hpp"
#include "platform/appkit/Event.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <optional>
#include <string>

namespace kelvara {

using platform::ui::Binding;
using platform::ui::Color;
using platform::ui::View;

// The kit's vertical slider: a tall rounded tile that fills from the bottom up to the value,
// with an optional symbol in its middle. Dragging anywhere on it and vertical scrolling while
// the pointer rests on it set the bound value between 0 and 1; meanwhile the tile grows a
// little and takes a tint. Main thread only.
class HomekitSlider {
public:
    struct Options {
        double sliderWidth = 80;
        double sliderHeight = 160;
        double imageSize = 22;
        double radius = 24;
        std::optional<std::string> image = std::nullopt;
        std::optional<Color> color = std::nullopt;      // none: the accent
        std::optional<Color> hoverColor = std::nullopt; // none: the accent
        Color backgroundColor = Color::black().opacity(0.1);
    };

    explicit HomekitSlider(Binding<float> percentage)
        : HomekitSlider(std::move(percentage), Options{}) {}
    HomekitSlider(Binding<float> percentage, const Options& options)
        : percentage(std::move(percentage)), options_(options) {}

    View body(platform::ui::Context& context) const;

    // True while any tile is dragged or scrolled; readable from any thread.
    static Atomic<bool>& adjusting();

    // The tile's scale in its active look (while dragged or scrolled).
    static constexpr double kActiveScale = 1.05;

    Binding<float> percentage;

private:
    struct Live;
    // Initial values of the view state; kept from the slider's first appearance.
    Options options_;
};

} // namespace kelvara
