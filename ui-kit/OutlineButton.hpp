#pragma once

#include "platform/ui/Controls.hpp"

namespace kelvara {

using platform::ui::Color;
using platform::ui::View;

// A button style drawn as an outlined rounded rectangle. While enabled, the pointer over it
// tints it with the hover colour and grows it to 1.02 (ease-out, 0.2 s); disabling it
// returns it to white and 1. No pressed look and no disabled opacity.
class OutlineButton final : public platform::ui::ButtonStyle {
public:
    struct Options {
        Color color = Color::primary().opacity(0.8);
        Color hoverColor = Color::primary();
        Color multiplyColor = Color::white();
        double scale = 1;
        platform::ui::Font font = platform::ui::Font::body().bold();
    };

    OutlineButton() : OutlineButton(Options{}) {}
    explicit OutlineButton(const Options& options) : options_(options) {}

    View makeBody(const platform::ui::ButtonConfiguration& configuration,
                  platform::ui::Context& context) const override;

    static constexpr double kHoverScale = 1.02;

private:
    Options options_;
};

} // namespace kelvara
