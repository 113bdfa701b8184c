#pragma once

// The drawing values views are made of (colours, paths, fonts, blend modes, text layout),
// under the view framework's own names. They live in the graphics leaf so that the renderer
// can take them without seeing the views.

#include "platform/graphics/BlendMode.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Font.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/graphics/TextLayout.hpp"
#include "platform/ui/Geometry.hpp"

namespace platform::ui {

namespace AppearanceName = graphics::AppearanceName;
using graphics::alternatingContentBackgroundColors;
using graphics::appearanceNameOf;
using graphics::BlendMode;
using graphics::Color;
using graphics::ColorScheme;
using graphics::colorSchemeOf;
using graphics::mix;
using graphics::RGBA;
using graphics::SystemColor;

using graphics::CornerStyle;
using graphics::LineCap;
using graphics::LineJoin;
using graphics::Path;
using graphics::StrokeStyle;

using graphics::Font;
using graphics::FontDesign;
using graphics::FontWeight;

using graphics::TextAlignment;
using graphics::TruncationMode;

} // namespace platform::ui
