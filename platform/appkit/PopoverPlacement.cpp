/*
 * Chooses which edge of an anchor rectangle a popover lies beside, and the frame it takes there.
 * beside uses the helpers to measure the room beyond the preferred edge and beyond its opposite,
 * picks one, and lays the popover against it, centred along the edge. It then shifts the result
 * into the room. roomAround finds that room from the window's screen, falling back to the main
 * screen.
 */
#include "platform/appkit/PopoverPlacement.hpp"

#include "platform/appkit/Screen.hpp"
#include "platform/appkit/Window.hpp"

namespace platform::appkit {

namespace {

RectEdge opposite(RectEdge edge) {
    switch (edge) {
    case RectEdge::minX:
        return RectEdge::maxX;
    case RectEdge::maxX:
        return RectEdge::minX;
    case RectEdge::minY:
        return RectEdge::maxY;
    case RectEdge::maxY:
        return RectEdge::minY;
    }
    // Reached only for a value outside the four enumerators; such an edge is returned unchanged.
    return edge;
}

// Against the edge, outside the anchor, centred on it along the edge.
Rect againstEdge(const Rect& anchor, Size size, RectEdge edge) {
    const double w = size.width;
    const double h = size.height;
    switch (edge) {
    case RectEdge::minY:
        // Example: an anchor spanning x 100..140 and y 50..70, with an 80×30 popover on minY,
        // gives origin (80, 20): centred on x 120 and ending at the anchor's bottom.
        return Rect::make(anchor.midX() - w / 2, anchor.minY() - h, w, h);
    case RectEdge::maxY:
        return Rect::make(anchor.midX() - w / 2, anchor.maxY(), w, h);
    case RectEdge::minX:
        return Rect::make(anchor.minX() - w, anchor.midY() - h / 2, w, h);
    case RectEdge::maxX:
        return Rect::make(anchor.maxX(), anchor.midY() - h / 2, w, h);
    }
    return anchor;
}

// How far the room reaches beyond the anchor's edge.
double roomBeyond(const Rect& anchor, RectEdge edge, const Rect& room) {
    switch (edge) {
    case RectEdge::minY:
        // Negative when the anchor already reaches past that side of the room.
        return anchor.minY() - room.minY();
    case RectEdge::maxY:
        return room.maxY() - anchor.maxY();
    case RectEdge::minX:
        return anchor.minX() - room.minX();
    case RectEdge::maxX:
        return room.maxX() - anchor.maxX();
    }
    return 0;
}

// The popover's extent away from the edge.
double depth(Size size, RectEdge edge) {
    return edge == RectEdge::minY || edge == RectEdge::maxY ? size.height : size.width;
}

} // namespace

PopoverPlacement PopoverPlacement::beside(const Rect& anchor, Size size, RectEdge preferredEdge,
                                          const std::optional<Rect>& room) {
    if (!room) {
        return {againstEdge(anchor, size, preferredEdge), preferredEdge};
    }
    RectEdge edge = preferredEdge;
    // The opposite edge lies on the same axis, so this one depth serves both edges.
    const double need = depth(size, edge);
    if (const double here = roomBeyond(anchor, edge, *room); here < need) {
        const double there = roomBeyond(anchor, opposite(edge), *room);
        // Example: an anchor at y 100..120 in a room spanning y 0..900, preferred edge minY,
        // popover height 200. Below there are 100, which is too little, and above there are 780,
        // which fits, so the popover goes on maxY at y 120. When neither side fits, the side with
        // more room wins, and a tie keeps the preferred edge.
        if (there >= need || there > here) {
            edge = opposite(edge);
        }
    }
    // The edge returned is the edge chosen here, which may be the opposite of the preferred one.
    return {graphics::movedInside(againstEdge(anchor, size, edge), *room), edge};
}

std::optional<Rect> PopoverPlacement::roomAround(const Window& anchorWindow) {
    auto screen = anchorWindow.screen();
    if (!screen) {
        screen = Screen::main();
    }
    if (!screen) {
        return std::nullopt;
    }
    return screen->visibleFrame();
}

} // namespace platform::appkit
