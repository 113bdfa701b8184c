#pragma once

#include "platform/displays/DisplayTypes.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::capture {

// Why a capture request failed or a stream stopped. Printed as "<domain> <code>: <text>".
struct CaptureError {
    int code = 0;
    std::string description;

    std::string text() const {
        return "capture error " + std::to_string(code) + ": " + description;
    }
};

// A display that may be captured: its size in points (what a stream's size is made from)
// and in pixels.
struct ShareableDisplay {
    displays::DisplayID displayID = 0;
    int width = 0; // points
    int height = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

// What may be captured now.
struct ShareableContent {
    std::vector<ShareableDisplay> displays;
};

// A whole display, less the listed windows.
struct ContentFilter {
    displays::DisplayID displayID = 0;
    std::vector<int> excludedWindows;
};

// A time as value / timescale seconds.
struct MediaTime {
    int64_t value = 0;
    int32_t timescale = 1;

    int64_t nanoseconds() const { return timescale > 0 ? value * 1'000'000'000 / timescale : 0; }
};

// 8-bit bi-planar 4:2:0, full range: a luma plane and an interleaved chroma plane.
inline constexpr uint32_t kPixelFormatBiPlanarFullRange = 0x34323066; // '420f'

struct StreamConfiguration {
    int width = 0; // pixels of each delivered frame
    int height = 0;
    MediaTime minimumFrameInterval{0, 1}; // 0: as often as the content changes
    bool showsCursor = true;
    uint32_t pixelFormat = kPixelFormatBiPlanarFullRange;
};

enum class StreamOutputType { screen, audio };

// What a delivered frame holds; only `complete` frames carry a new picture.
enum class FrameStatus : int64_t {
    complete = 0,
    idle = 1,
    blank = 2,
    suspended = 3,
    started = 4,
    stopped = 5,
};

} // namespace platform::capture
