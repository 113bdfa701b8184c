#pragma once

#include "platform/displays/Geometry.hpp"

#include <cstdint>

namespace platform::appkit {

enum class EventType {
    leftMouseDown,
    leftMouseUp,
    leftMouseDragged,
    rightMouseDown,
    rightMouseUp,
    mouseMoved,
    scrollWheel,
};

// One input event as the window server delivers it to a window.
struct Event {
    EventType type = EventType::mouseMoved;
    Point locationInWindow{}; // bottom-left, relative to the window's frame
    Point locationOnScreen{}; // bottom-left global
    uint64_t modifierFlags = 0;
    int clickCount = 0;
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    int windowNumber = 0;
    uint64_t timestamp = 0; // uptime in nanoseconds
};

} // namespace platform::appkit
