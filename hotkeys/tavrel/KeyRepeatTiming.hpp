#pragma once

#include <chrono>

namespace tavrel {

// The delay before a held hotkey repeats and the repeat interval, from the user's key-repeat
// preferences (units of 15 ms, floors 15 and 2), each read once at first use.
std::chrono::nanoseconds initialKeyRepeatDelay();
std::chrono::nanoseconds keyRepeatInterval();

} // namespace tavrel
