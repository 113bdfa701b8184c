/*
 * Keeps one process-wide list of other applications' windows in opening order, numbering them from
 * a counter that only grows, so a closed window's number is never handed out again.
 */
#include "platform/sim/OtherWindows.hpp"

#include <algorithm>

namespace platform::sim {

OtherWindows& OtherWindows::shared() {
    static auto* windows = new OtherWindows;
    return *windows;
}

int OtherWindows::open(Rect frame, Content content) {
    const int number = nextNumber_++;
    windows_.push_back({number, frame, std::move(content)});
    return number;
}

bool OtherWindows::move(int number, Point origin) {
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [number](const Window& w) { return w.number == number; });
    if (found == windows_.end()) {
        return false;
    }
    // Only the origin changes; the window keeps its size.
    found->frame.origin = origin;
    return true;
}

bool OtherWindows::close(int number) {
    return std::erase_if(windows_, [number](const Window& w) { return w.number == number; }) > 0;
}

} // namespace platform::sim
