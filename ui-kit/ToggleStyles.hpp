#pragma once

#include "platform/ui/Controls.hpp"
#include "platform/ui/Environment.hpp"

#include <optional>
#include <string>

namespace kelvara {

using platform::ui::Color;
using platform::ui::View;

// A check-mark symbol, square or round, before the label; a click flips the value. The
// symbol is the box alone while off and the box with its check mark, filled, while on.
class CheckboxToggleStyle final : public platform::ui::ToggleStyle {
public:
    enum class Style { square, circle };
    static std::string rawValue(Style style); // "square", "circle"

    explicit CheckboxToggleStyle(Style style = Style::circle,
                                 platform::ui::ImageScale scale = platform::ui::ImageScale::medium,
                                 std::optional<Color> color = std::nullopt)
        : style(style), scale(scale), color(std::move(color)) {}

    // The symbol shown for the value.
    std::string symbolName(bool isOn) const;
    View makeBody(const platform::ui::ToggleConfiguration& configuration,
                  platform::ui::Context& context) const override;

    Style style;
    platform::ui::ImageScale scale;
    std::optional<Color> color; // none: the default foreground colour
};

// A disclosure arrow before the label, up while on and down while off; the whole rectangle
// takes the click.
class DetailToggleStyle final : public platform::ui::ToggleStyle {
public:
    enum class Style { square, circle, empty };
    static std::string rawValue(Style style); // ".square", ".circle", ""

    explicit DetailToggleStyle(Style style = Style::circle) : style(style) {}

    std::string symbolName(bool isOn) const;
    View makeBody(const platform::ui::ToggleConfiguration& configuration,
                  platform::ui::Context& context) const override;

    Style style;
};

} // namespace kelvara
