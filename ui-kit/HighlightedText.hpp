#pragma once

#include "platform/ui/Context.hpp"
#include "platform/ui/Text.hpp"

#include <string>
#include <vector>

namespace kelvara {

using platform::ui::Color;

// A text whose characters at the given positions (counted in characters from 0) are drawn
// in a highlight colour; the others keep the inherited colour. Positions outside the text
// are dropped and a position listed twice counts once. All three are view state: the text
// keeps what it first appeared with.
struct HighlightedText {
    std::string text;
    std::vector<long> indices;
    Color highlightColor;

    // The text as shown: plain and highlighted runs in order.
    platform::ui::Text styled() const;
    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace kelvara
