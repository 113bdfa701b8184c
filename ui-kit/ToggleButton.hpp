#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Controls.hpp"

#include <optional>

namespace kelvara {

using platform::ui::Binding;
using platform::ui::Color;
using platform::ui::View;

// A button face bound to an on/off flag: the face is the colour, strong when on and faint
// when off, and the label is black or white on it while on (by the colour's luminance),
// the primary colour while off. Disabled, it ignores the pointer and is drawn at 0.6.
class ToggleButton final : public platform::ui::ButtonStyle {
public:
    struct Options {
        Color color = Color::primary();
        Color textColor = Color::primary(); // accepted, not used: the label follows `isOn`
        double scale = 1;
        std::optional<double> radius = std::nullopt; // none: 0.4 x height, else 8
        std::optional<double> width = std::nullopt;
        std::optional<double> height = std::nullopt;
        double horizontalPadding = 8;
        double verticalPadding = 4;
        bool noFG = false; // leave the label's own colour alone
    };

    explicit ToggleButton(Binding<bool> isOn) : ToggleButton(std::move(isOn), Options{}) {}
    ToggleButton(Binding<bool> isOn, const Options& options);

    View makeBody(const platform::ui::ButtonConfiguration& configuration,
                  platform::ui::Context& context) const override;
    // The same flag binding and the same options (the unused label colour aside).
    bool sameAs(const platform::ui::ButtonStyle& other) const override;

    const Binding<bool> isOn;
    double radius() const { return radius_; }

private:
    // Initial values of the style's state cells; kept from the button's first appearance.
    Color color_;
    double scale_;
    std::optional<double> width_;
    std::optional<double> height_;
    double radius_;
    double horizontalPadding_;
    double verticalPadding_;
    bool noFG_;
};

} // namespace kelvara
