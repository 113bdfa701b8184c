#pragma once

#include "platform/capture/PixelBuffer.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::capture {

// One value of a frame's attachment dictionary.
using AttachmentValue = std::variant<int64_t, double, std::string>;
using Attachments = std::map<std::string, AttachmentValue>;

// The attachment key of a frame's status (an integer, FrameStatus).
inline constexpr const char* kFrameStatusKey = "status";

// What a stream hands its output for each frame.
struct SampleBuffer {
    bool isValid = true;
    // The attachments array; absent when the frame has none.
    std::optional<std::vector<Attachments>> attachments;
    PixelBufferPtr imageBuffer; // none for a frame without a picture
};

} // namespace platform::capture
