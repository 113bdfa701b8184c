#pragma once

#include "platform/appkit/WindowServer.hpp"

namespace platform::appkit {

// Where the mouse pointer is, in bottom-left global coordinates.
inline Point mouseLocation() {
    return WindowServer::shared().pointerLocation();
}

} // namespace platform::appkit
