#pragma once

#include "platform/graphics/DeviceColor.hpp"

namespace platform::appkit {

// Windows, views and layers keep their colours as device components.
using Color = graphics::DeviceColor;

} // namespace platform::appkit
