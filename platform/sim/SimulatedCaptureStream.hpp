/*
 * Declares the simulated capture stream. It must be owned by a std::shared_ptr, because
 * startCapture, interrupt and deliver call shared_from_this and scheduleFrame calls
 * weak_from_this.
 */
#pragma once

#include "platform/capture/CaptureStream.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform::sim {

// One stream of the simulated screen capture (see SimulatedScreenCapture). Main thread, but
// for the deliveries on the output's queue.
class SimulatedCaptureStream final : public capture::CaptureStream,
                                     public std::enable_shared_from_this<SimulatedCaptureStream> {
public:
    SimulatedCaptureStream(capture::ContentFilter filter,
                           capture::StreamConfiguration configuration,
                           std::weak_ptr<capture::StreamDelegate> delegate);
    ~SimulatedCaptureStream() override;

    std::optional<capture::CaptureError>
    addStreamOutput(std::weak_ptr<capture::StreamOutput> output, capture::StreamOutputType type,
                    runtime::DispatchQueue& queue) override;
    void startCapture(Completion completion) override;
    void stopCapture(Completion completion = {}) override;
    const capture::ContentFilter& filter() const override { return filter_; }
    const capture::StreamConfiguration& configuration() const override { return configuration_; }

    bool isRunning() const { return running_.load(); }
    uint64_t framesDelivered() const { return delivered_.load(); }
    // Stops as the system would: the delegate hears the error.
    void interrupt(const capture::CaptureError& error);

private:
    // The order is created, then starting, then running; stopped can be reached from any of these,
    // and nothing leaves stopped.
    enum class State { created, starting, running, stopped };

    void scheduleFrame(uint64_t delayNanos);
    void captureFrame();
    void deliver(const capture::SampleBuffer& sample);
    void halt();

    capture::ContentFilter filter_;
    capture::StreamConfiguration configuration_;
    std::weak_ptr<capture::StreamDelegate> delegate_;
    std::weak_ptr<capture::StreamOutput> output_;
    // Not owned; null until addStreamOutput succeeds.
    runtime::DispatchQueue* queue_ = nullptr;
    State state_ = State::created;
    // Atomic because the output's queue reads it; halt clears it.
    std::atomic<bool> running_{false};
    // Frames the output actually received, counted on the queue.
    std::atomic<uint64_t> delivered_{0};
    // The pending frame timer, if any; halt and the destructor cancel it.
    std::optional<runtime::MainExecutor::TimerId> timer_;
};

} // namespace platform::sim
