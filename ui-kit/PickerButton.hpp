#pragma once

#include "foundation/AnimationPresets.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Controls.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui-kit/HoverWhileEnabled.hpp"
#include "ui-kit/Palette.hpp"

#include <optional>

namespace kelvara {

using platform::ui::Binding;
using platform::ui::Color;
using platform::ui::View;

// Black text on a hover colour whose weighted luminance is at least 0.5, white otherwise
// (a stricter threshold than `isLight`).
Color pickerHoverTextColor(const Color& hoverColor);

// A button style for one choice of a set: it shows whether the bound value is the one this
// button stands for. Hovering brightens and grows it, except while it is the chosen one.
// The action (choosing) is the caller's.
template <class T>
class PickerButton final : public platform::ui::ButtonStyle {
public:
    struct Options {
        Color color = Color::primary().opacity(0.15);
        Color onColor = Color::primary();
        std::optional<Color> offColor = std::nullopt;
        std::optional<Color> onTextColor = std::nullopt; // none: whiteBlack
        Color offTextColor = Color::secondary();
        double horizontalPadding = 8;
        double verticalPadding = 4;
        double brightness = 0; // kept with the style, not drawn
        double scale = 1;      // kept with the style, not drawn
        double radius = 8;
        Color hoverColor = Color::white().opacity(0.15);
    };

    PickerButton(Binding<T> enumValue, T onValue, const Options& options = {})
        : enumValue(std::move(enumValue)), onValue_(std::move(onValue)), options_(options) {}

    View makeBody(const platform::ui::ButtonConfiguration& configuration,
                  platform::ui::Context& context) const override {
        namespace ui = platform::ui;
        const bool enabled = context.isEnabled();
        const bool dark = context.colorScheme() == ui::ColorScheme::dark;
        // Every value but the chosen one is view state: a style made anew with other
        // options keeps the look the button first appeared with.
        const Options o = context.state(options_).get();
        const auto hovering = context.state(false);
        const T onValue = context.state(onValue_).get();
        const Color hoverTextColor = pickerHoverTextColor(o.hoverColor);
        const bool chosen = enumValue.get() == onValue;
        const Color text = *hovering ? hoverTextColor
                           : chosen  ? o.onTextColor.value_or(palette::whiteBlack())
                                     : o.offTextColor;
        const Color fill = chosen       ? o.onColor
                           : *hovering  ? o.hoverColor
                           : o.offColor ? *o.offColor
                                        : o.color.opacity(dark ? 0.5 : 0.8);
        const View face =
            configuration.label.foregroundColor(text)
                .padding(ui::Edge::vertical, o.verticalPadding)
                .padding(ui::Edge::horizontal, o.horizontalPadding)
                .background(ui::RoundedRectangle(o.radius, ui::CornerStyle::continuous).fill(fill))
                .brightness(*hovering ? 0.05 : 0)
                .contrast(*hovering ? 1.01 : 1)
                .scaleEffect(*hovering ? 1.05 : 1)
                .contentShape(ui::Rectangle())
                .template onChange<T>(enumValue.get(), [hovering, onValue](const T& now) {
                    if (hovering.get() && now == onValue) {
                        hovering.set(false);
                    }
                });
        // The chosen button keeps no hover look: the pointer over it leaves it as it is.
        return hoverWhileEnabled(face, enabled,
                                 [hovering, chosen](bool inside) {
                                     if (chosen) {
                                         hovering.set(false);
                                         return;
                                     }
                                     ui::withAnimation(Animation::fastSpring(),
                                                       [&] { hovering.set(inside); });
                                 })
            .opacity(enabled ? 1 : 0.6);
    }

    Binding<T> enumValue;

private:
    T onValue_;
    Options options_;
};

} // namespace kelvara
