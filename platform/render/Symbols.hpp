#pragma once

#include "platform/graphics/Font.hpp"
#include "platform/render/Canvas.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace platform::render {

// The named symbol images, drawn as vector paths in the colour they are given. The stroke
// weight follows the font weight, the size the font size (or the frame when resizable).
class Symbols {
public:
    static bool exists(std::string_view name);
    static std::vector<std::string> names();
    // The size of a symbol set in a font of this size, before any resizing.
    static graphics::Size intrinsicSize(std::string_view name, double pointSize);
    // Draws the symbol into the rectangle. An unknown name draws nothing and is logged the
    // first time it is asked for.
    static void draw(Canvas& canvas, std::string_view name, const graphics::Rect& rect,
                     const graphics::RGBA& color, graphics::FontWeight weight);
};

} // namespace platform::render
