#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Controls.hpp"

#include <optional>

namespace kelvara {

using platform::ui::Binding;
using platform::ui::Color;
using platform::ui::View;

// The kit's filled button: a rounded (or round) face that grows and brightens under the
// pointer and darkens while pressed. A binding given for a value wins over the plain value,
// which wins over the fallback (the primary colour for the face, `whiteBlack` for the
// label). Disabled, it ignores the pointer, drops its hover look and is drawn at 0.6.
class FlatButton final : public platform::ui::ButtonStyle {
public:
    struct Options {
        std::optional<Color> color = std::nullopt;
        std::optional<Color> textColor = std::nullopt;
        std::optional<Color> hoverColor = std::nullopt;
        std::optional<Binding<Color>> colorBinding = std::nullopt;
        std::optional<Binding<std::optional<Color>>> textColorBinding = std::nullopt;
        std::optional<Binding<std::optional<Color>>> hoverColorBinding = std::nullopt;
        std::optional<double> width = std::nullopt;
        std::optional<double> height = std::nullopt;
        bool circle = false;
        double radius = 8;
        std::optional<Binding<bool>> pressed = std::nullopt; // shows the pressed look while true
        double horizontalPadding = 8;
        double verticalPadding = 4;
        double shadowSize = 0;
        bool stretch = false;
        bool hoverColorEffects = true;
        bool hoverScaleEffects = true;
    };

    FlatButton() : FlatButton(Options{}) {}
    explicit FlatButton(const Options& options);

    View makeBody(const platform::ui::ButtonConfiguration& configuration,
                  platform::ui::Context& context) const override;
    // Made from the same options: equal plain values, and bindings that are one binding.
    bool sameAs(const platform::ui::ButtonStyle& other) const override;

    // What a press multiplies into the face: the hover colour halfway to white, else the
    // face colour a fifth of the way to the accent; unblended when a colour has no device
    // components.
    static Color pressedColorFor(const std::optional<Color>& hoverColor, const Color& color);

    // Made from the options alone (sameAs compares those).
    const Binding<Color> color;
    const Binding<std::optional<Color>> textColor;
    const Binding<std::optional<Color>> hoverColor;
    const Binding<std::optional<double>> width;
    const Binding<std::optional<double>> height;
    const Binding<bool> circle;
    const Binding<double> radius;
    const Binding<bool> pressed;

private:
    // Initial values of the style's state cells; kept from the button's first appearance.
    double horizontalPadding_;
    double verticalPadding_;
    double shadowSize_;
    bool stretch_;
    bool hoverColorEffects_;
    bool hoverScaleEffects_;
    Options options_;
};

} // namespace kelvara
