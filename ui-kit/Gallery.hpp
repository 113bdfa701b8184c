#pragma once

#include "platform/render/Image.hpp"
#include "platform/ui/View.hpp"

namespace kelvara {

// Every control of the kit in one column, for a person to look at the whole kit at once.
platform::ui::View kitGallery();

// The gallery in the light appearance beside the same in the dark, on one picture.
platform::render::Image renderKitGallery(double scale = 1);

} // namespace kelvara
