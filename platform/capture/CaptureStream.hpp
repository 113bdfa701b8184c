#pragma once

#include "platform/capture/CaptureTypes.hpp"
#include "platform/capture/SampleBuffer.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace platform::runtime {
class DispatchQueue;
}

namespace platform::capture {

class CaptureStream;

// Receives a stream's frames, on the queue given when it was added.
class StreamOutput {
public:
    virtual ~StreamOutput() = default;
    virtual void didOutputSampleBuffer(CaptureStream& stream, const SampleBuffer& sample,
                                       StreamOutputType type) = 0;
};

// Hears of a stream that stopped by itself (not of one stopped on request). Main thread.
class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    virtual void didStopWithError(CaptureStream& stream, const CaptureError& error) = 0;
};

// One display's capture. The stream holds its output and delegate weakly; dropping the last
// reference to a running stream stops it.
class CaptureStream {
public:
    // Called on the main thread with the failure, or none on success.
    using Completion = std::function<void(std::optional<CaptureError>)>;

    virtual ~CaptureStream() = default;

    // Main thread. Adds the output for frames of the type, delivered on the queue (which must
    // outlive the stream). Returns the failure, or none.
    virtual std::optional<CaptureError> addStreamOutput(std::weak_ptr<StreamOutput> output,
                                                        StreamOutputType type,
                                                        runtime::DispatchQueue& queue) = 0;
    // Main thread; the completion runs later on the main thread.
    virtual void startCapture(Completion completion) = 0;
    // Main thread; the completion (if any) runs later on the main thread. Once it is called no
    // frame is delivered any more.
    virtual void stopCapture(Completion completion = {}) = 0;

    virtual const ContentFilter& filter() const = 0;
    virtual const StreamConfiguration& configuration() const = 0;
};

using CaptureStreamPtr = std::shared_ptr<CaptureStream>;

} // namespace platform::capture
