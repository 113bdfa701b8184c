#pragma once

#include "platform/input/InputEvent.hpp"

namespace platform::appkit {

// Windows receive the same events that the input monitors see.
using EventType = input::EventType;
using Event = input::InputEvent;

} // namespace platform::appkit
