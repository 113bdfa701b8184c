#pragma once

#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <functional>
#include <optional>

namespace kelvara {

using platform::ui::Color;
using platform::ui::View;

// A vertical pair of square plus and minus buttons on a tall rounded background that reports
// which one was pressed. The last hovered button stays on top so that its hover growth is
// drawn over its neighbour. The buttons' ids are "up" and "down".
struct UpDownButtons {
    enum class ButtonDirection { down, up };

    double radius = 24;
    double size = 80;
    std::optional<Color> color = std::nullopt; // none: the accent
    Color textColor = Color::black();
    std::function<void(ButtonDirection)> onPress = nullptr;

    View body(platform::ui::Context& context) const;
};

} // namespace kelvara
