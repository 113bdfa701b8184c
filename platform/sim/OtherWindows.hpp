#pragma once

#include "platform/displays/Geometry.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/render/Image.hpp"

#include <optional>
#include <variant>
#include <vector>

namespace platform::sim {

// Windows of other applications on the simulated desktop, each filled with a colour or
// showing a picture (scaled to its frame). They lie under this application's windows, the
// newest in front, and are drawn by the compositor and seen by screen capture. Main thread.
class OtherWindows {
public:
    using Content = std::variant<graphics::RGBA, render::Image>;

    struct Window {
        int number = 0;
        Rect frame{}; // bottom-left global, like the pointer
        Content content;
    };

    static OtherWindows& shared();

    // Returns the new window's number (1, 2, ...: a numbering of their own).
    int open(Rect frame, Content content);
    bool move(int number, Point origin);
    bool close(int number);
    // Back to front.
    const std::vector<Window>& windows() const { return windows_; }

private:
    std::vector<Window> windows_;
    int nextNumber_ = 1;
};

} // namespace platform::sim
