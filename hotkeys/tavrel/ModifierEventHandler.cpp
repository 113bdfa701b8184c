/*
 * Runs a small state machine over flags-changed events: a single-modifier press either becomes the
 * pending tap or, matching the pending tap, reports a double tap and clears it. Each counted tap
 * schedules a clearing through the clean queue; the main queue runs it through the main executor
 * after the interval.
 */
#include "hotkeys/tavrel/ModifierEventHandler.hpp"

#include "platform/runtime/MainExecutor.hpp"

namespace tavrel {

namespace m = platform::input::modifier;

ModifierEventHandler::CleanQueue ModifierEventHandler::mainQueue() {
    return [](std::chrono::nanoseconds delay, std::function<void()> work) {
        platform::runtime::MainExecutor::shared().scheduleAfter(delay, std::move(work));
    };
}

std::shared_ptr<ModifierEventHandler>
ModifierEventHandler::make(std::chrono::nanoseconds cleanTimeInterval, CleanQueue cleanQueue) {
    return std::make_shared<ModifierEventHandler>(cleanTimeInterval, std::move(cleanQueue));
}

ModifierEventHandler::ModifierEventHandler(std::chrono::nanoseconds cleanTimeInterval,
                                           CleanQueue cleanQueue)
    : cleanTimeInterval_(cleanTimeInterval), cleanQueue_(std::move(cleanQueue)) {}

void ModifierEventHandler::handleModifiersEvent(ModifierFlags flags, double timestamp) {
    if (lastHandledEventTimestamp_ && *lastHandledEventTimestamp_ == timestamp) {
        return;
    }
    lastHandledEventTimestamp_ = timestamp;
    detect(flags);
}

void ModifierEventHandler::detect(ModifierFlags f) {
    const size_t n = countOfTrue(
        {(f & m::command) != 0, (f & m::shift) != 0, (f & m::control) != 0, (f & m::option) != 0});
    // No modifier down, as on a release, changes nothing; the pending tap waits for a clearing.
    if (n == 0) {
        return;
    }
    if (n > 1) {
        // Several modifiers at once mark a chord; the next single-modifier event, such as
        // releasing one of them, is swallowed instead of counting as a tap.
        isTappingMultiModifiers_ = true;
        return;
    }
    if (isTappingMultiModifiers_) {
        isTappingMultiModifiers_ = false;
        return;
    }
    const ModifierFlags t = tappingModifierFlags_;
    // Example: Command pressed makes Command pending and queues a clearing, its release is
    // ignored, and a second press within the interval reports Command and empties the pending tap.
    const bool same =
        ((t & m::command) && (f & m::command)) || ((t & m::shift) && (f & m::shift)) ||
        ((t & m::control) && (f & m::control)) || ((t & m::option) && (f & m::option));
    if (same) {
        if (doubleTapped) {
            doubleTapped(t);
        }
        tappingModifierFlags_ = 0;
    } else {
        tappingModifierFlags_ = filterModifierFlags(f);
    }
    scheduleClearing();
}

void ModifierEventHandler::scheduleClearing() {
    // Only a weak reference is captured, so a queued clearing neither keeps the handler alive nor
    // touches a destroyed one.
    cleanQueue_(cleanTimeInterval_, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->tappingModifierFlags_ = 0;
        }
    });
}

} // namespace tavrel
