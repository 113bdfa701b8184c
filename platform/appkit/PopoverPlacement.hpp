#pragma once

#include "platform/displays/Geometry.hpp"

#include <optional>

namespace platform::appkit {

class Window;

// An edge of a rectangle, in bottom-left coordinates: minY is the bottom edge.
enum class RectEdge { minX = 0, minY = 1, maxX = 2, maxY = 3 };

// Where a popover goes beside its anchor: its frame on the screen and the anchor's edge it
// lies beside.
struct PopoverPlacement {
    Rect frame;
    RectEdge edge;

    // A popover of `size` beside `anchor` (both on the screen), centred on the anchor along
    // its edge, kept within `room`: beside the preferred edge where the popover fits there,
    // else beside the opposite edge where it fits, else beside the edge with more room; then
    // moved as little as it takes to lie within the room. Without a room, beside the
    // preferred edge wherever that is.
    static PopoverPlacement beside(const Rect& anchor, Size size, RectEdge preferredEdge,
                                   const std::optional<Rect>& room);
    // The room of a popover anchored in the window: the visible frame of the window's screen
    // (of the main screen when the window lies on none); none without screens.
    static std::optional<Rect> roomAround(const Window& anchorWindow);
};

} // namespace platform::appkit
