#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <optional>

namespace kelvara {

using platform::ui::Binding;
using platform::ui::Color;
using platform::ui::View;

// Pads a view and puts a filled, shadowed, continuous rounded rectangle behind it. Without
// paddings the vertical one is half the radius and the horizontal one 2.2 times the
// vertical one. Unless `noFG`, the content is drawn in the primary colour.
struct RoundBG {
    double radius = 8;
    std::optional<double> verticalPadding = std::nullopt;
    std::optional<double> horizontalPadding = std::nullopt;
    Binding<Color> color = Binding<Color>::constant(Color::primary().opacity(0.1));
    double shadowSize = 0;
    bool noFG = false;

    double effectiveVerticalPadding() const { return verticalPadding.value_or(radius * 0.5); }
    double effectiveHorizontalPadding() const {
        return horizontalPadding.value_or(effectiveVerticalPadding() * 2.2);
    }
    View apply(const View& content) const;
};

// The three helpers: the fill is the binding when given, else the plain colour.
struct RoundBGOptions {
    double radius = 8;
    Color color = Color::primary().opacity(0.1);
    std::optional<Binding<Color>> colorBinding = std::nullopt;
    double shadowSize = 0;
    bool noFG = false;
};
View roundBG(const View& view, const RoundBGOptions& options);
View roundBG(const View& view, double padding, const RoundBGOptions& options);
View roundBG(const View& view, double verticalPadding, double horizontalPadding,
             const RoundBGOptions& options);

} // namespace kelvara
