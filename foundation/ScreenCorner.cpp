/*
 * Converts raw integers to screen corners and maps each corner to its side and to a view
 * alignment. screenCorner is the only way back from an integer, used by unpacked and by plist
 * decoding, so the absence marker 9 and every other out-of-range value become nothing.
 */
#include "foundation/ScreenCorner.hpp"

namespace kelvara {

std::optional<ScreenCorner> screenCorner(int64_t rawValue) {
    // The range is checked before the cast, so no value outside the nine cases is ever made.
    if (rawValue < 0 || rawValue > 8) {
        return std::nullopt;
    }
    return static_cast<ScreenCorner>(rawValue);
}

bool isRight(ScreenCorner c) {
    return c == ScreenCorner::bottomRight || c == ScreenCorner::topRight ||
           c == ScreenCorner::right;
}

bool isTop(ScreenCorner c) {
    return c == ScreenCorner::topLeft || c == ScreenCorner::topRight || c == ScreenCorner::top;
}

// Left and right map to leading and trailing.
platform::ui::Alignment alignment(ScreenCorner c) {
    using platform::ui::Alignment;
    switch (c) {
    case ScreenCorner::bottomLeft:
        return Alignment::bottomLeading();
    case ScreenCorner::bottomRight:
        return Alignment::bottomTrailing();
    case ScreenCorner::topLeft:
        return Alignment::topLeading();
    case ScreenCorner::topRight:
        return Alignment::topTrailing();
    case ScreenCorner::top:
        return Alignment::top();
    case ScreenCorner::bottom:
        return Alignment::bottom();
    case ScreenCorner::left:
        return Alignment::leading();
    case ScreenCorner::right:
        return Alignment::trailing();
    case ScreenCorner::center:
        return Alignment::center();
    }
    // Reached only by a value outside the nine cases.
    return Alignment::center();
}

} // namespace kelvara
