#pragma once

#include "platform/graphics/Geometry.hpp"

#include <optional>

namespace platform::ui {

// View coordinates use the desktop's points, sizes and rectangles (64-bit floats) with the
// origin at the top-left corner and y growing downwards.
using graphics::Point;
using graphics::Rect;
using graphics::Size;
using graphics::Transform;

using graphics::contains;
using graphics::infinity;
using graphics::insetBy;
using graphics::offsetBy;
using graphics::unionOf;

// Space around the four edges of a view.
struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// A set of edges, for padding and transitions.
struct EdgeSet {
    unsigned bits = 0;
    constexpr EdgeSet operator|(EdgeSet other) const { return {bits | other.bits}; }
    constexpr bool contains(EdgeSet other) const { return (bits & other.bits) != 0; }
    bool operator==(const EdgeSet&) const = default;
};

namespace Edge {
inline constexpr EdgeSet top{1};
inline constexpr EdgeSet leading{2};
inline constexpr EdgeSet bottom{4};
inline constexpr EdgeSet trailing{8};
inline constexpr EdgeSet horizontal{2 | 8};
inline constexpr EdgeSet vertical{1 | 4};
inline constexpr EdgeSet all{15};
} // namespace Edge

// A point in the unit square of a view: (0, 0) top leading, (1, 1) bottom trailing.
struct UnitPoint {
    double x = 0.5;
    double y = 0.5;
    static constexpr UnitPoint center() { return {0.5, 0.5}; }
    static constexpr UnitPoint topLeading() { return {0, 0}; }
    static constexpr UnitPoint leading() { return {0, 0.5}; }
    static constexpr UnitPoint trailing() { return {1, 0.5}; }
    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint bottom() { return {0.5, 1}; }
    bool operator==(const UnitPoint&) const = default;
};

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;

    static constexpr Alignment center() { return {}; }
    static constexpr Alignment leading() { return {HorizontalAlignment::leading}; }
    static constexpr Alignment trailing() { return {HorizontalAlignment::trailing}; }
    static constexpr Alignment top() {
        return {HorizontalAlignment::center, VerticalAlignment::top};
    }
    static constexpr Alignment bottom() {
        return {HorizontalAlignment::center, VerticalAlignment::bottom};
    }
    static constexpr Alignment topLeading() {
        return {HorizontalAlignment::leading, VerticalAlignment::top};
    }
    static constexpr Alignment topTrailing() {
        return {HorizontalAlignment::trailing, VerticalAlignment::top};
    }
    static constexpr Alignment bottomLeading() {
        return {HorizontalAlignment::leading, VerticalAlignment::bottom};
    }
    static constexpr Alignment bottomTrailing() {
        return {HorizontalAlignment::trailing, VerticalAlignment::bottom};
    }
    bool operator==(const Alignment&) const = default;
};

// Where a child of the given size goes inside the container by the alignment.
inline double alignedOffset(HorizontalAlignment a, double container, double child) {
    switch (a) {
    case HorizontalAlignment::leading:
        return 0;
    case HorizontalAlignment::center:
        return (container - child) * 0.5;
    case HorizontalAlignment::trailing:
        return container - child;
    }
    return 0;
}
inline double alignedOffset(VerticalAlignment a, double container, double child) {
    switch (a) {
    case VerticalAlignment::top:
        return 0;
    case VerticalAlignment::center:
        return (container - child) * 0.5;
    case VerticalAlignment::bottom:
        return container - child;
    }
    return 0;
}
inline Point alignedOrigin(const Rect& container, Size child, Alignment a) {
    return {container.minX() + alignedOffset(a.horizontal, container.width(), child.width),
            container.minY() + alignedOffset(a.vertical, container.height(), child.height)};
}

// The size a parent proposes to a child; an absent dimension asks for the child's ideal size.
struct ProposedSize {
    std::optional<double> width = std::nullopt;
    std::optional<double> height = std::nullopt;

    static ProposedSize unspecified() { return {}; }
    static ProposedSize zero() { return {0.0, 0.0}; }
    static ProposedSize infinite() { return {infinity, infinity}; }
    static ProposedSize of(Size s) { return {s.width, s.height}; }
    // The proposal with absent dimensions replaced by the given size.
    Size replacingUnspecified(Size fallback) const {
        return {width.value_or(fallback.width), height.value_or(fallback.height)};
    }
    bool operator==(const ProposedSize&) const = default;
};

} // namespace platform::ui
