#pragma once

#include "platform/render/Image.hpp"

namespace platform::apps {

// The platform's picture of an application that brings no icon of its own: a tile holding a
// window, 32 by 32 points at twice the pixels.
render::Image genericApplicationIcon();

} // namespace platform::apps
