#pragma once

#include "platform/appkit/Event.hpp"
#include "platform/runtime/WorkItem.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"
#include "ui-kit/EnvState.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelvara {

using platform::ui::Binding;
using platform::ui::Color;
using platform::ui::View;

// The kit's horizontal slider: a rounded track whose fill runs from the left edge to a
// round knob, an optional symbol at the left end, the value on the knob on request, an
// optional marker line and, while disabled, an optional button that offers to enable it.
// Dragging anywhere on it and scrolling while the pointer rests on it set the bound value
// between 0 and 1. It reports through the shared EnvState whether the pointer rests on a
// slider and whether one is dragged or scrolled, and must sit below a view that supplies
// one. Main thread only.
class BigSurSlider {
public:
    // The initializer's arguments after the value; a binding given for a value wins over
    // the plain value.
    struct Options {
        double sliderWidth = 200;
        double sliderHeight = 22;
        std::optional<std::string> image = std::nullopt;
        std::optional<Binding<std::optional<std::string>>> imageBinding = std::nullopt;
        std::optional<Color> color = std::nullopt; // none: the accent
        std::optional<Binding<std::optional<Color>>> colorBinding = std::nullopt;
        Color backgroundColor = Color::black().opacity(0.1);
        std::optional<Binding<Color>> backgroundColorBinding = std::nullopt;
        std::optional<Color> knobColor = std::nullopt;
        std::optional<Binding<std::optional<Color>>> knobColorBinding = std::nullopt;
        std::optional<Color> knobTextColor = std::nullopt;
        std::optional<Binding<std::optional<Color>>> knobTextColorBinding = std::nullopt;
        std::optional<Color> imgColor = std::nullopt;
        std::optional<Binding<bool>> showValue = std::nullopt;
        std::optional<Binding<bool>> acceptsMouseEvents = std::nullopt;
        std::optional<std::string> enableText = std::nullopt;
        std::optional<Binding<float>> mark = std::nullopt;
        std::function<void()> enable = nullptr;
    };

    explicit BigSurSlider(Binding<float> percentage) : BigSurSlider(std::move(percentage), {}) {}
    BigSurSlider(Binding<float> percentage, const Options& options);

    View body(platform::ui::Context& context) const;

    Binding<float> percentage;
    Binding<std::optional<std::string>> image;
    Binding<std::optional<Color>> color;
    Binding<Color> backgroundColor;
    Binding<std::optional<Color>> knobColor;     // none: the inherited foreground colour
    Binding<std::optional<Color>> knobTextColor; // none: the inherited foreground colour
    Binding<Color> imgColor;
    Binding<bool> showValue;
    Binding<bool> acceptsMouseEvents;
    Binding<float> mark; // 0 or less hides the marker
    std::function<void()> enable;

    // The pending delayed hover and drag reports, one of each for every slider of the
    // process; storing a new one cancels the one before.
    static platform::runtime::WorkItemPtr& hoverWorkItem();
    static platform::runtime::WorkItemPtr& dragWorkItem();
    static constexpr int64_t kReportDelayMs = 200;

private:
    struct Live;
    struct Drawn {
        double W, H;  // the width given and the height (the knob's diameter)
        float p;      // the value clamped to 0...1
        float raw;    // the value as bound
        bool unsound; // the value is not a number: no fill, knob at the left end
        bool isEnabled;
        bool darkKnob;                          // dragged (or scrolled) while hovered
        std::optional<std::string> buttonTitle; // the enable button, when it shows
    };
    View outerStack(const Drawn& d) const;
    View innerStack(const Drawn& d) const;
    View knob(const Drawn& d) const;

    // Initial values of the view state; kept from the slider's first appearance.
    double sliderWidth_;
    double sliderHeight_;
    std::optional<std::string> enableText_;
    platform::Point lastCursorPosition_;
};

} // namespace kelvara
