#pragma once

namespace platform::appkit {

// A colour as red, green, blue and alpha components from 0 to 1 (device RGB).
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    bool operator==(const Color&) const = default;
};

} // namespace platform::appkit
