/*
 * Gives googletest readable PrintTo forms for points, sizes, rectangles and RGBA colours, so
 * failed expectations print values instead of bytes; each sits in its type's own namespace so
 * argument-dependent lookup finds it.
 */
#pragma once

#include "platform/ui/DrawingValues.hpp"
#include "platform/ui/Geometry.hpp"

#include <ostream>

// Readable values in test failures.
namespace platform {
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << " x " << s.height;
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height
        << ")";
}
} // namespace platform

namespace platform::graphics {
inline void PrintTo(const RGBA& c, std::ostream* os) {
    *os << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}
} // namespace platform::graphics
