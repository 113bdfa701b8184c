#pragma once

namespace platform::graphics {

// A colour as the window layer keeps it: red, green, blue and alpha from 0 to 1 (device RGB).
struct DeviceColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static DeviceColor clear() { return {0, 0, 0, 0}; }
    static DeviceColor black() { return {0, 0, 0, 1}; }
    static DeviceColor white() { return {1, 1, 1, 1}; }
    bool operator==(const DeviceColor&) const = default;
};

} // namespace platform::graphics
