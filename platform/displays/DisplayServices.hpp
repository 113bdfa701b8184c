#pragma once

#include "platform/displays/DisplayTypes.hpp"
#include "platform/displays/Geometry.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace platform::displays {

// The window server's display services, a seam: which displays there are, what they are,
// their gamma transfer tables and the news of their reconfiguration. Coordinates are global
// top-left (y grows downwards from the primary display's top edge). The installed backend
// provides it; every verb may be called from any thread.
class DisplayServices {
public:
    using ReconfigurationCallback = std::function<void(DisplayID, uint32_t flags)>;
    using CallbackToken = uint64_t;

    static DisplayServices& shared();
    virtual ~DisplayServices() = default;

    // Any thread. Display lists: the IDs go into `out` (at most out.size() of them, in the
    // window server's order) and `count` says how many were written.
    virtual DisplayError onlineDisplayList(std::span<DisplayID> out, uint32_t& count) = 0;
    virtual DisplayError activeDisplayList(std::span<DisplayID> out, uint32_t& count) = 0;
    // The displays whose bounds hold the point (top-left space).
    virtual DisplayError displaysWithPoint(Point point, std::span<DisplayID> out,
                                           uint32_t& count) = 0;

    // Any thread. Properties of one display; an unknown ID answers 0, absent or empty.
    virtual uint32_t isBuiltin(DisplayID id) = 0;
    virtual uint32_t vendorNumber(DisplayID id) = 0;
    virtual uint32_t serialNumber(DisplayID id) = 0;
    // Non-zero when the display belongs to a mirror set; 0 and -1 both mean it does not.
    virtual int32_t isInMirrorSet(DisplayID id) = 0;
    // The display this one mirrors, or 0.
    virtual DisplayID mirrorsDisplay(DisplayID id) = 0;
    // The name the display gives itself (its screen shows the same), when it gives one: the
    // one way to name a display that has no screen of its own, such as one that mirrors another.
    virtual std::optional<std::string> productName(DisplayID id) = 0;
    // Upper-case 8-4-4-4-12 hexadecimal groups, when the display has a UUID.
    virtual std::optional<std::string> uuid(DisplayID id) = 0;
    virtual Rect bounds(DisplayID id) = 0;

    // Any thread. Gamma transfer tables. `get` fills at most capacity entries per channel and
    // reports how many the display uses (0 when its table cannot be read); `set` hands the first
    // sampleCount entries of each channel to the display.
    virtual DisplayError getTransferTable(DisplayID id, uint32_t capacity, float* red, float* green,
                                          float* blue, uint32_t& sampleCount) = 0;
    virtual DisplayError setTransferTable(DisplayID id, uint32_t sampleCount, const float* red,
                                          const float* green, const float* blue) = 0;
    // Any thread. Gives every display its calibrated table back.
    virtual void restoreColorSyncSettings() = 0;

    // Any thread. The cursor's location (top-left space), as an input event from no source reports
    // it; absent when no such event can be made.
    virtual std::optional<Point> cursorLocation() = 0;

    // Any thread. The callback runs on a thread of the window server's choosing, several
    // times per change: once per display with `beginConfiguration`, then once per display the
    // change touched.
    virtual CallbackToken registerReconfigurationCallback(ReconfigurationCallback callback) = 0;
    virtual void removeReconfigurationCallback(CallbackToken token) = 0;
};

} // namespace platform::displays
