#pragma once

#include "hotkeys/tavrel/ModifierFlags.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavrel {

// Recognises a double tap of one modifier key from the stream of flags-changed events: a
// second press of the same modifier before a clearing has run since the first. Every tap
// schedules a clearing of the pending tap after the clean interval; clearings are never
// cancelled, so any clearing also empties a later tap. Main thread only.
class ModifierEventHandler : public std::enable_shared_from_this<ModifierEventHandler> {
public:
    // Runs the work on the clean queue after the delay.
    using CleanQueue = std::function<void(std::chrono::nanoseconds, std::function<void()>)>;
    static CleanQueue mainQueue();

    static std::shared_ptr<ModifierEventHandler> make(std::chrono::nanoseconds cleanTimeInterval,
                                                      CleanQueue cleanQueue);
    ModifierEventHandler(std::chrono::nanoseconds cleanTimeInterval, CleanQueue cleanQueue);

    // Called with the first tap's flags when a double tap is recognised.
    std::function<void(ModifierFlags)> doubleTapped;

    // Takes in one flags-changed event; an event with the time stamp of the last one taken in
    // is ignored.
    void handleModifiersEvent(ModifierFlags flags, double timestamp);

    ModifierFlags tappingModifierFlags() const { return tappingModifierFlags_; }
    bool isTappingMultiModifiers() const { return isTappingMultiModifiers_; }
    std::optional<double> lastHandledEventTimestamp() const { return lastHandledEventTimestamp_; }

private:
    void detect(ModifierFlags f);
    void scheduleClearing();

    ModifierFlags tappingModifierFlags_ = 0;
    bool isTappingMultiModifiers_ = false;
    std::optional<double> lastHandledEventTimestamp_;
    std::chrono::nanoseconds cleanTimeInterval_;
    CleanQueue cleanQueue_;
};

} // namespace tavrel
