/*
 * Simulates one screen-capture stream on the main executor. startCapture moves it from created to
 * running once SimulatedScreenCapture answers. A timer then captures the filtered display, wraps
 * the picture in a sample buffer shaped by the injected faults, and hands it to the output's queue
 * while the main thread waits. Each frame schedules the next one. halt, reached through
 * stopCapture, interrupt or a vanished display, cancels the timer and leaves the stream stopped
 * for good.
 */
#include "platform/sim/SimulatedCaptureStream.hpp"

#include "platform/runtime/DispatchQueue.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SimulatedScreenCapture.hpp"

namespace platform::sim {

using capture::CaptureError;

namespace {

// 1'000'000'000 / 60 is 16,666,666 ns; frames are never scheduled closer together than this.
constexpr uint64_t kFastestFrameNanos = 1'000'000'000 / 60; // a screen's refresh

const CaptureError kDisplayGone{-3815, "The display is no longer available"};

runtime::MainExecutor& executor() {
    return runtime::MainExecutor::shared();
}

} // namespace

SimulatedCaptureStream::SimulatedCaptureStream(capture::ContentFilter filter,
                                               capture::StreamConfiguration configuration,
                                               std::weak_ptr<capture::StreamDelegate> delegate)
    : filter_(std::move(filter)), configuration_(std::move(configuration)),
      delegate_(std::move(delegate)) {}

SimulatedCaptureStream::~SimulatedCaptureStream() {
    if (timer_) {
        executor().cancelTimer(*timer_);
    }
}

std::optional<CaptureError>
SimulatedCaptureStream::addStreamOutput(std::weak_ptr<capture::StreamOutput> output,
                                        capture::StreamOutputType type,
                                        runtime::DispatchQueue& queue) {
    // An injected fault refuses the output before anything is stored.
    if (auto refused = SimulatedScreenCapture::shared().faults().addOutput) {
        return refused;
    }
    if (type != capture::StreamOutputType::screen) {
        return CaptureError{-3805, "This stream captures no audio"};
    }
    // A later call replaces the earlier output and queue; the queue is held by pointer and is not
    // owned.
    output_ = std::move(output);
    queue_ = &queue;
    return std::nullopt;
}

void SimulatedCaptureStream::startCapture(Completion completion) {
    auto refused = SimulatedScreenCapture::shared().faults().start;
    // Only a created stream can start, so a stopped stream cannot be restarted.
    if (!refused && state_ != State::created) {
        refused = CaptureError{-3808, "The stream was already started"};
    }
    if (!refused) {
        state_ = State::starting;
    }
    SimulatedScreenCapture::shared().answer(
        [self = shared_from_this(), refused, completion = std::move(completion)] {
            if (!refused && self->state_ == State::starting) { // not stopped meanwhile
                self->state_ = State::running;
                self->running_ = true;
                self->scheduleFrame(0);
            }
            // Runs in every case; a stream stopped before the answer still hears success but
            // captures nothing.
            completion(refused);
        });
}

void SimulatedCaptureStream::stopCapture(Completion completion) {
    // The stream halts at once, whatever the stop fault says; the error only reaches the
    // completion.
    halt();
    auto error = SimulatedScreenCapture::shared().faults().stop;
    if (completion) {
        SimulatedScreenCapture::shared().answer(
            [completion = std::move(completion), error] { completion(error); });
    }
}

void SimulatedCaptureStream::interrupt(const CaptureError& error) {
    halt();
    // The delegate hears on a later main-loop turn, and not at all if it is already gone.
    executor().post([self = shared_from_this(), error] {
        if (auto delegate = self->delegate_.lock()) {
            delegate->didStopWithError(*self, error);
        }
    });
}

void SimulatedCaptureStream::halt() {
    state_ = State::stopped;
    running_ = false;
    if (timer_) {
        executor().cancelTimer(*timer_);
        timer_.reset();
    }
}

// The timer holds the stream weakly: a stream nobody holds any more captures nothing.
void SimulatedCaptureStream::scheduleFrame(uint64_t delayNanos) {
    std::weak_ptr<SimulatedCaptureStream> weak = weak_from_this();
    timer_ = executor().schedule(executor().now() + delayNanos, [weak] {
        if (auto self = weak.lock()) {
            // Cleared before capturing, so the timer id that the next scheduleFrame stores is not
            // wiped.
            self->timer_.reset();
            self->captureFrame();
        }
    });
}

void SimulatedCaptureStream::captureFrame() {
    if (state_ != State::running) {
        return;
    }
    const auto& faults = SimulatedScreenCapture::shared().faults();
    // The display's width in points, or 0 when no screen layout has the filter's display.
    const double points = [&] {
        for (const auto& l : SimulatedDesktop::shared().windowServer().screenLayouts()) {
            if (l.displayID == filter_.displayID)
                return l.frameTopLeft.width();
        }
        return 0.0;
    }();
    if (points <= 0 || configuration_.width <= 0 || configuration_.height <= 0) {
        interrupt(kDisplayGone);
        return;
    }
    // The scale is pixels per point: a width of 2880 over 1440 points captures at 2.0.
    const auto picture =
        DesktopPicture::captureDisplay(filter_.displayID, configuration_.width / points);
    capture::SampleBuffer sample;
    sample.isValid = !faults.invalidSamples;
    if (!faults.noAttachments) {
        sample.attachments = std::vector<capture::Attachments>{
            {{capture::kFrameStatusKey, static_cast<int64_t>(faults.frameStatus)}}};
    }
    if (!faults.noImageBuffer) {
        sample.imageBuffer =
            encodeFrame(picture, {configuration_.width, configuration_.height, faults.rowPadding,
                                  faults.paddingByte, faults.shortLumaPlane});
    }
    deliver(sample);
    const auto interval = static_cast<uint64_t>(configuration_.minimumFrameInterval.nanoseconds());
    // Delivery has already finished here, because deliver waits. Example: an interval of zero
    // gives 16.67 ms, and 1/30 s stays 33.3 ms.
    scheduleFrame(std::max(interval, kFastestFrameNanos));
}

void SimulatedCaptureStream::deliver(const capture::SampleBuffer& sample) {
    // Without an added output there is no queue, so frames are dropped while capture goes on.
    if (!queue_) {
        return;
    }
    auto item = runtime::WorkItem::make([self = shared_from_this(), sample] {
        // A stream stopped before the queue runs the item delivers nothing, so delivered_ counts
        // only frames the output received.
        if (!self->running_) {
            return;
        }
        auto output = self->output_.lock();
        if (!output) {
            return;
        }
        output->didOutputSampleBuffer(*self, sample, capture::StreamOutputType::screen);
        self->delivered_.fetch_add(1);
        // The output and the stream belong to the main thread: they end there.
        executor().post([output = std::move(output), self] {});
    });
    // The main thread waits for the output, so the frame is taken in at the time it was
    // captured, however the clock is moved.
    queue_->async(item);
    item->wait();
}

} // namespace platform::sim
