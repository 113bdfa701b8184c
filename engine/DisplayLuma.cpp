#include "engine/DisplayLuma.hpp"

#include "engine/DisplayLumaMean.hpp"
#include "engine/DisplayLumas.hpp"
#include "foundation/Logger.hpp"
#include "foundation/NanoID.hpp"
#include "foundation/NumberFormatting.hpp"

#include <cmath>

namespace noctavo {

using namespace std::chrono_literals;
using platform::runtime::MainActorTask;

namespace {

constexpr float kDeadBand = 0.005f;
constexpr double kStep = 0.01;
constexpr auto kStepInterval = 60ms;
constexpr int64_t kUserChangePauseMs = 500;

// Only complete frames carry a new picture.
bool isComplete(const platform::capture::SampleBuffer& sample) {
    if (!sample.attachments || sample.attachments->empty()) {
        return false;
    }
    const auto& first = sample.attachments->front();
    const auto status = first.find(platform::capture::kFrameStatusKey);
    if (status == first.end()) {
        return false;
    }
    const auto* value = std::get_if<int64_t>(&status->second);
    return value && *value == static_cast<int64_t>(platform::capture::FrameStatus::complete);
}

} // namespace

// One walk towards a target: its identifier, the levels still to take, where it is.
struct DisplayLuma::Walk {
    std::string id;
    float target = 0;
    std::vector<double> levels;
    size_t next = 0;
};

std::shared_ptr<DisplayLuma> DisplayLuma::make(const DisplayPtr& display) {
    std::shared_ptr<DisplayLuma> luma(new DisplayLuma);
    luma->display = display;
    luma->observeBrightness(); // takes the display's level as the user's
    return luma;
}

DisplayLuma::~DisplayLuma() = default;

// Brightness changes

void DisplayLuma::observeBrightness() {
    auto shown = display.lock();
    if (!shown) {
        return;
    }
    brightness = shown->brightness().get();
    std::weak_ptr<DisplayLuma> weak = weak_from_this();
    observers.insert(shown->brightness().publisher().receiveOnMain().sink([weak](const float& v) {
        if (auto self = weak.lock()) {
            self->brightnessChanged(v);
        }
    }));
}

void DisplayLuma::brightnessChanged(float value) {
    if (display.expired()) {
        return;
    }
    if (skipNextBrightnessObservation) { // a walk's own step
        skipNextBrightnessObservation = false;
        return;
    }
    if (adjustingLuma) { // a change while walking ends the walk
        clearSmoothTaskLater();
        return;
    }
    // The user's change: measure again from the new level, after a pause. A replaced resetter
    // still runs at its own time.
    adjustingBrightness = true;
    brightness = value;
    luminance = 0;
    std::weak_ptr<DisplayLuma> weak = weak_from_this();
    adjustingBrightnessResetter = kelvara::mainAsyncAfter(kUserChangePauseMs, [weak] {
        if (auto self = weak.lock()) {
            self->adjustingBrightness = false;
        }
    });
}

// Measurements

void DisplayLuma::adapt(float measured) {
    auto shown = display.lock();
    if (adjustingBrightness || !brightness || !shown) {
        return;
    }
    if (luminance <= 0) {
        luminance = measured;
        return;
    }
    // Brighter content than the reference lowers the level, darker raises it, by more the
    // brighter the display is.
    const float current = shown->brightness().get();
    float target = *brightness - (measured - luminance) / (500.0f / std::sqrt(current));
    target = std::min(target, 1.0f);
    if (target <= 0) {
        target = 0;
    }
    if (std::isnan(target) || std::abs(target - current) <= kDeadBand) {
        return;
    }
    startWalk(*shown, target);
}

void DisplayLuma::didOutputSampleBuffer(platform::capture::CaptureStream&,
                                        const platform::capture::SampleBuffer& sample,
                                        platform::capture::StreamOutputType type) {
    if (!sample.isValid || type != platform::capture::StreamOutputType::screen) {
        return;
    }
    if (adjustingBrightness || !isComplete(sample) || !sample.imageBuffer) {
        return;
    }
    const float value = averageLuminance(*sample.imageBuffer);
    if (std::isnan(value) || value < 0 || value > 255) {
        return;
    }
    kelvara::mainActor([weak = weak_from_this(), value] {
        if (auto self = weak.lock()) {
            self->adapt(value);
        }
    });
}

void DisplayLuma::didStopWithError(platform::capture::CaptureStream&,
                                   const platform::capture::CaptureError& error) {
    kelvara::log.critical("Stream stopped with error: " + error.text());
    kelvara::mainActor([weak = weak_from_this()] {
        auto self = weak.lock();
        auto shown = self ? self->display.lock() : nullptr;
        if (shown) {
            DisplayLumas::remove(shown->id(), *self);
        }
    });
}

// Walks

void DisplayLuma::setSmoothTask(platform::runtime::MainActorTaskPtr task) {
    // Only a walk still under way can be told to stop: an ended one would leave its id behind.
    if (currentTaskID && runningWalks_.contains(*currentTaskID)) {
        cancelledTasks.insert(*currentTaskID);
    }
    auto previous = std::move(smoothTask_);
    if (previous) {
        previous->cancel();
    }
    smoothTask_ = std::move(task);
    if (!smoothTask_) {
        currentTaskID.reset();
        adjustingLuma = false;
    }
}

void DisplayLuma::clearSmoothTaskLater() {
    kelvara::mainActor([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->setSmoothTask(nullptr);
        }
    });
}

void DisplayLuma::startWalk(Display& shown, float target) {
    auto walk = std::make_shared<Walk>();
    walk->id = kelvara::NanoID::new_();
    walk->target = target;
    runningWalks_.insert(walk->id);
    std::weak_ptr<DisplayLuma> weak = weak_from_this();
    std::weak_ptr<Display> weakDisplay = shown.weak_from_this();
    auto task = MainActorTask::start([weak, weakDisplay, walk](MainActorTask& t) {
        auto self = weak.lock();
        auto displayNow = weakDisplay.lock();
        if (!self || !displayNow) {
            return;
        }
        self->adjustingLuma = true;
        kelvara::log.error("Luma Brightness for " + displayNow->description() + ": " +
                           kelvara::str(displayNow->brightness().get(), 3) + " -> " +
                           kelvara::str(walk->target, 3));
        if (!displayNow->supportsGamma()) { // the overlay follows at once
            displayNow->setBrightness(walk->target, BrightnessSource::system);
            self->endWalk(*walk);
            return;
        }
        const double from = displayNow->brightness().get();
        if (from != walk->target && !displayNow->defaultGammaTable().isZero()) {
            walk->levels =
                brightnessSteps(from, walk->target, from > walk->target ? -kStep : kStep);
        }
        self->walkStep(t, walk);
    });
    setSmoothTask(std::move(task));
    currentTaskID = walk->id;
}

void DisplayLuma::walkStep(MainActorTask& task, const std::shared_ptr<Walk>& walk) {
    auto shown = display.lock();
    if (!shown) {
        endWalk(*walk);
        return;
    }
    // Checked before the last step too: a walk replaced during its final sleep must not set
    // its old target, nor clear the walk that replaced it.
    if (cancelledTasks.contains(walk->id)) {
        endWalk(*walk);
        return;
    }
    if (walk->next == walk->levels.size()) {
        finishWalk(walk);
        return;
    }
    const double level = walk->levels[walk->next++];
    shown->setGamma(level);
    const auto& written = shown->lastGammaTable();
    if (written && written->brightness == level) {
        // Publish the level without writing another table; the observation knows it is ours.
        shown->apply() = false;
        skipNextBrightnessObservation = true;
        shown->setBrightness(static_cast<float>(level), BrightnessSource::system);
        shown->apply() = true;
    }
    std::weak_ptr<DisplayLuma> weak = weak_from_this();
    task.sleep(kStepInterval, [weak, walk](MainActorTask& t) {
        if (auto self = weak.lock()) {
            self->walkStep(t, walk);
        }
    });
}

// The last step lands exactly on the target, written as any brightness change is; it is not
// the user's change, so it teaches the display's curve nothing.
void DisplayLuma::finishWalk(const std::shared_ptr<Walk>& walk) {
    if (auto shown = display.lock()) {
        shown->setBrightness(walk->target, BrightnessSource::system);
    }
    clearSmoothTaskLater();
    endWalk(*walk);
    cancelledTasks.clear();
}

void DisplayLuma::endWalk(const Walk& walk) {
    runningWalks_.erase(walk.id);
    cancelledTasks.erase(walk.id);
}

std::vector<double> brightnessSteps(double from, double through, double by) {
    if (by == 0 || std::isnan(from) || std::isnan(through)) {
        return {};
    }
    std::vector<double> levels{from};
    for (int64_t k = 1;; ++k) {
        const double level = from + static_cast<double>(k) * by; // no drift from repeated sums
        if (by > 0 ? level < through : level > through) {
            levels.push_back(level);
            continue;
        }
        if (level == through) {
            levels.push_back(level);
        }
        return levels;
    }
}

} // namespace noctavo
