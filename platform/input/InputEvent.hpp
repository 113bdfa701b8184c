#pragma once

#include "platform/displays/Geometry.hpp"
#include "platform/input/EventPhase.hpp"
#include "platform/input/ModifierFlags.hpp"

#include <cstdint>

namespace platform::input {

// The kinds of input events, numbered as the window server numbers them.
enum class EventType : uint32_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
};

// A set of event types: bit n stands for the type numbered n.
using EventTypeMask = uint64_t;

constexpr EventTypeMask maskOf(EventType type) {
    return EventTypeMask{1} << static_cast<uint32_t>(type);
}

namespace eventMask {
inline constexpr EventTypeMask keyDown = maskOf(EventType::keyDown);
inline constexpr EventTypeMask keyUp = maskOf(EventType::keyUp);
inline constexpr EventTypeMask flagsChanged = maskOf(EventType::flagsChanged);
inline constexpr EventTypeMask leftMouseDown = maskOf(EventType::leftMouseDown);
inline constexpr EventTypeMask rightMouseDown = maskOf(EventType::rightMouseDown);
inline constexpr EventTypeMask otherMouseDown = maskOf(EventType::otherMouseDown);
inline constexpr EventTypeMask mouseMoved = maskOf(EventType::mouseMoved);
inline constexpr EventTypeMask any = ~EventTypeMask{0};
} // namespace eventMask

// One input event. Key events carry a virtual key code; mouse events their location on the
// screen (bottom-left global coordinates) and, once a window takes them, in that window
// (bottom-left, relative to the window's frame). The time stamp is seconds of uptime.
//
// A scroll-wheel event carries its precise deltas (`scrollingDelta`: points from a
// trackpad, lines from a wheel) and its plain deltas (`delta`: lines, or a tenth of the
// points), its gesture phase and momentum phase, and whether the user's setting turns the
// direction around from the device's (natural scrolling).
struct InputEvent {
    EventType type = EventType::keyDown;
    ModifierFlags modifierFlags = 0;
    uint16_t keyCode = 0;
    bool isARepeat = false;
    double timestamp = 0;
    Point locationOnScreen{};
    Point locationInWindow{};
    int clickCount = 0;
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    double deltaX = 0;
    double deltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    EventPhase phase = EventPhase::none;
    EventPhase momentumPhase = EventPhase::none;
    bool isDirectionInvertedFromDevice = false;
    int windowNumber = 0;

    bool matches(EventTypeMask mask) const { return (mask & maskOf(type)) != 0; }
};

} // namespace platform::input
