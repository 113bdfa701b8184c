#pragma once

#include "platform/displays/Geometry.hpp"

#include <cstdint>
#include <memory>

namespace platform::appkit {

// A region of a view in which the pointer's entering, leaving, moving and cursor updates are
// reported to an owner. The owner is not kept alive by the area.
class TrackingArea {
public:
    // The option bits, with the platform's raw values.
    enum Option : uint32_t {
        mouseEnteredAndExited = 0x01,
        mouseMoved = 0x02,
        cursorUpdate = 0x04,
        activeWhenFirstResponder = 0x10,
        activeInKeyWindow = 0x20,
        activeInActiveApp = 0x40,
        activeAlways = 0x80,
    };

    TrackingArea(Rect rect, uint32_t options, std::weak_ptr<const void> owner)
        : rect_(rect), options_(options), owner_(std::move(owner)) {}

    const Rect& rect() const { return rect_; }
    uint32_t options() const { return options_; }
    // The owner while it exists, else null.
    std::shared_ptr<const void> owner() const { return owner_.lock(); }

private:
    Rect rect_;
    uint32_t options_;
    std::weak_ptr<const void> owner_;
};

using TrackingAreaPtr = std::shared_ptr<const TrackingArea>;

} // namespace platform::appkit
