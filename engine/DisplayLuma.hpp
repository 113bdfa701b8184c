#pragma once

#include "engine/Display.hpp"
#include "foundation/Atomic.hpp"
#include "foundation/Dispatch.hpp"
#include "platform/capture/CaptureStream.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/runtime/MainActorTask.hpp"

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace noctavo {

// Measures how bright one display's content is and walks the display's level towards the
// one that keeps bright content from glaring: the first measurement after a reset is the
// reference, later ones move the target down for brighter content and up for darker,
// around the level the user chose. A walk steps 0.01 every 60 ms (an overlay display jumps);
// a newer target replaces it. A brightness change by the user pauses measuring for 500 ms and
// makes the new level the user's level.
//
// It is the output and the delegate of its display's capture stream. Main thread, but for
// the frame handler, which runs on the capture queue and reads only `adjustingBrightness`.
class DisplayLuma : public platform::capture::StreamOutput,
                    public platform::capture::StreamDelegate,
                    public std::enable_shared_from_this<DisplayLuma> {
public:
    static std::shared_ptr<DisplayLuma> make(const DisplayPtr& display);
    ~DisplayLuma() override;

    platform::reactive::CancellableSet observers;
    kelvara::WorkItemPtr adjustingBrightnessResetter;
    kelvara::Atomic<bool> adjustingBrightness{false}; // a user change is in progress
    kelvara::Atomic<bool> adjustingLuma{false};       // a walk is moving the level
    platform::capture::CaptureStreamPtr stream;
    float luminance = 0;             // the reference; 0: the next measurement becomes it
    std::optional<float> brightness; // the user's level
    std::optional<std::string> currentTaskID;
    std::set<std::string> cancelledTasks; // walks that must stop and have not yet
    std::weak_ptr<Display> display;
    // Set by a walk before it publishes its own step, so the step is not taken for the
    // user's change.
    kelvara::Atomic<bool> skipNextBrightnessObservation{false};

    const platform::runtime::MainActorTaskPtr& smoothTask() const { return smoothTask_; }
    // Replaces the running walk: it is told to stop and its task cancelled; with none, the
    // walk state is cleared.
    void setSmoothTask(platform::runtime::MainActorTaskPtr task);

    void observeBrightness();
    void brightnessChanged(float value);
    void adapt(float measured);

    // Capture callbacks.
    void didOutputSampleBuffer(platform::capture::CaptureStream& stream,
                               const platform::capture::SampleBuffer& sample,
                               platform::capture::StreamOutputType type) override;
    void didStopWithError(platform::capture::CaptureStream& stream,
                          const platform::capture::CaptureError& error) override;

private:
    struct Walk;
    DisplayLuma() = default;
    void startWalk(Display& display, float target);
    void walkStep(platform::runtime::MainActorTask& task, const std::shared_ptr<Walk>& walk);
    void endWalk(const Walk& walk);
    void finishWalk(const std::shared_ptr<Walk>& walk);
    void clearSmoothTaskLater();

    platform::runtime::MainActorTaskPtr smoothTask_;
    std::set<std::string> runningWalks_;
};

using DisplayLumaPtr = std::shared_ptr<DisplayLuma>;

// The walk's levels from `from` towards `through` by `by`: from + k·by while short of
// `through`, and `through` itself when some step lands on it exactly.
std::vector<double> brightnessSteps(double from, double through, double by);

} // namespace noctavo
