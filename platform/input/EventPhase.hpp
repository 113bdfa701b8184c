#pragma once

#include <cstdint>

namespace platform::input {

// Where a scroll event stands in a gesture, numbered as the window server numbers it. A
// plain wheel click belongs to no gesture (`none`); a trackpad swipe runs began, changed...,
// ended, and the glide after the fingers leave runs the same phases as its momentum phase.
enum class EventPhase : uint32_t {
    none = 0,
    began = 1,
    stationary = 2,
    changed = 4,
    ended = 8,
    cancelled = 16,
    mayBegin = 32,
};

} // namespace platform::input
