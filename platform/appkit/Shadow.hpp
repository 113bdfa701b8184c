#pragma once

#include "platform/appkit/Color.hpp"
#include "platform/displays/Geometry.hpp"

namespace platform::appkit {

// How a window or view casts its shadow.
struct Shadow {
    Color color = Color::black();
    Size offset{};
    double blurRadius = 0;
    bool operator==(const Shadow&) const = default;
};

} // namespace platform::appkit
