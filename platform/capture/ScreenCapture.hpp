#pragma once

#include "platform/capture/CaptureStream.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace platform::capture {

// Screen capture, a seam: what may be captured, and streams of low-resolution frames of one
// display. The installed backend provides it. Main thread.
class ScreenCapture {
public:
    using ContentHandler =
        std::function<void(std::optional<ShareableContent>, std::optional<CaptureError>)>;

    static ScreenCapture& shared();
    virtual ~ScreenCapture() = default;

    // Answers later on the main thread with the content, or with the failure.
    virtual void shareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                  ContentHandler handler) = 0;
    // A new stream, not yet started.
    virtual CaptureStreamPtr makeStream(ContentFilter filter, StreamConfiguration configuration,
                                        std::weak_ptr<StreamDelegate> delegate) = 0;
};

} // namespace platform::capture
