#pragma once

#include "platform/appkit/Color.hpp"
#include "platform/ui/DrawingValues.hpp"

#include <string_view>

namespace kelvara {

using platform::ui::Color;

// Whether a dynamic colour drawn in the named appearance shows its dark variant: exactly the
// dark aqua, vibrant dark and their two high-contrast forms. Every other name, one the
// system does not know included, shows the light variant.
bool drawsDarkVariant(std::string_view appearanceName);

// `Color(light:dark:)`: a colour that follows the appearance it is drawn in. The colour
// holds both; a dynamic one among them is itself drawn in the same appearance.
Color lightDarkColor(const Color& light, const Color& dark);
Color lightDarkColor(const platform::appkit::Color& light, const platform::appkit::Color& dark);

} // namespace kelvara
