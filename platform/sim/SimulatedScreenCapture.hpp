#pragma once

#include "platform/capture/ScreenCapture.hpp"
#include "platform/sim/FrameEncoder.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace platform::sim {

class SimulatedCaptureStream;

// Screen capture on the simulated desktop. A running stream renders its display's screen
// (DesktopPicture::captureDisplay: before the gamma table, without windows excluded from
// capture) at the configured size once every minimum frame interval, and hands the frame to
// its output on the output's queue. On the virtual clock the main thread waits for each
// delivery, so a test sees the frame's effects in order; on the real clock it does not.
//
// Failures can be injected at each step; each stays in force until cleared.
class SimulatedScreenCapture final : public capture::ScreenCapture {
public:
    struct Faults {
        std::optional<capture::CaptureError> shareableContent;
        std::set<displays::DisplayID> leftOut; // displays the shareable content lacks
        std::optional<capture::CaptureError> addOutput;
        std::optional<capture::CaptureError> start;
        std::optional<capture::CaptureError> stop;
        capture::FrameStatus frameStatus = capture::FrameStatus::complete;
        bool invalidSamples = false;
        bool noAttachments = false;
        bool noImageBuffer = false;
        size_t rowPadding = 0;
        uint8_t paddingByte = 0;
        bool shortLumaPlane = false;
    };

    static SimulatedScreenCapture& shared();

    void shareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                          ContentHandler handler) override;
    capture::CaptureStreamPtr makeStream(capture::ContentFilter filter,
                                         capture::StreamConfiguration configuration,
                                         std::weak_ptr<capture::StreamDelegate> delegate) override;

    Faults& faults() { return faults_; }
    // The streams that capture now (started and not stopped), oldest first.
    std::vector<std::shared_ptr<SimulatedCaptureStream>> runningStreams();
    // While held, the answers to requests (shareable content, the start and stop of a stream)
    // wait, in order, until released one by one, so a test can act between the steps.
    void holdAnswers(bool hold);
    // Gives the oldest held answer to the main thread; false when none waits.
    bool releaseAnswer();
    // The system ends the display's running streams (every display's for 0): each stops and
    // its delegate hears the error on the main thread.
    void interrupt(displays::DisplayID id, const capture::CaptureError& error);

private:
    friend class SimulatedCaptureStream;
    void track(const std::shared_ptr<SimulatedCaptureStream>& stream);
    // Hands an answer to the main thread, later, or keeps it while answers are held.
    void answer(std::function<void()> job);

    Faults faults_;
    std::vector<std::weak_ptr<SimulatedCaptureStream>> streams_;
    bool holding_ = false;
    std::deque<std::function<void()>> held_;
};

} // namespace platform::sim
