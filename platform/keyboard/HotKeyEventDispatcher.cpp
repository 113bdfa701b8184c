/*
 * Keeps the installed hot-key handlers under one lock and, for each dispatched event, copies the
 * matching ones, newest first, into a shared chain that then runs without the lock. Each handler
 * gets a call reference holding the chain and the next index, from which callNextEventHandler
 * resumes. An event that runs past the chain's end is recorded among the latest passed-on events
 * and reported as not handled.
 */
#include "platform/keyboard/HotKeyEventDispatcher.hpp"

#include <algorithm>

namespace platform::keyboard {

namespace {

// Passed-on events are kept for looking at, not for ever: the most recent ones only.
constexpr size_t passedOnKept = 64;

// Matches on class and kind only; the event's direct object plays no part.
bool handles(const std::vector<EventTypeSpec>& types, const HotKeyEvent& event) {
    return std::find(types.begin(), types.end(), EventTypeSpec{event.eventClass, event.kind}) !=
           types.end();
}

} // namespace

// Allocated once and never deleted, so the dispatcher stays usable even during static destruction.
HotKeyEventDispatcher& HotKeyEventDispatcher::shared() {
    static auto* dispatcher = new HotKeyEventDispatcher();
    return *dispatcher;
}

EventHandlerRef HotKeyEventDispatcher::installEventHandler(std::vector<EventTypeSpec> types,
                                                           EventHandler handler) {
    std::lock_guard lock(mutex_);
    // References start at 1 and only grow, so a removed handler's reference names nothing
    // afterwards.
    EventHandlerRef ref{nextRef_++};
    handlers_.push_back({ref, std::move(types), std::move(handler)});
    return ref;
}

OSStatus HotKeyEventDispatcher::removeEventHandler(EventHandlerRef handler) {
    std::lock_guard lock(mutex_);
    const auto removed =
        std::erase_if(handlers_, [&](const Handler& h) { return h.ref == handler; });
    return removed ? noErr : eventParameterNotFoundErr;
}

OSStatus
HotKeyEventDispatcher::editTypes(EventHandlerRef handler,
                                 const std::function<void(std::vector<EventTypeSpec>&)>& edit) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(handlers_.begin(), handlers_.end(),
                           [&](const Handler& h) { return h.ref == handler; });
    if (it == handlers_.end()) {
        return eventParameterNotFoundErr;
    }
    edit(it->types);
    return noErr;
}

OSStatus HotKeyEventDispatcher::addEventTypesToHandler(EventHandlerRef handler,
                                                       std::vector<EventTypeSpec> types) {
    return editTypes(handler, [&](std::vector<EventTypeSpec>& kept) {
        for (const auto& type : types) {
            // Types already present are skipped, so adding a duplicate leaves the list unchanged.
            if (std::find(kept.begin(), kept.end(), type) == kept.end()) {
                kept.push_back(type);
            }
        }
    });
}

OSStatus HotKeyEventDispatcher::removeEventTypesFromHandler(EventHandlerRef handler,
                                                            std::vector<EventTypeSpec> types) {
    return editTypes(handler, [&](std::vector<EventTypeSpec>& kept) {
        std::erase_if(kept, [&](const EventTypeSpec& t) {
            return std::find(types.begin(), types.end(), t) != types.end();
        });
    });
}

OSStatus HotKeyEventDispatcher::dispatch(const HotKeyEvent& event) {
    // Shared so that call references kept by handlers keep the chain alive after dispatch returns.
    auto chain = std::make_shared<Chain>();
    {
        std::lock_guard lock(mutex_);
        // Reverse order puts the newest first: with A then B installed and both matching, B runs,
        // then A if B passes it on.
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (handles(it->types, event)) {
                chain->push_back(it->handler);
            }
        }
    }
    // Handlers run unlocked, so they may install, remove or edit handlers; such changes reach only
    // later dispatches.
    return runChain(chain, 0, event);
}

OSStatus HotKeyEventDispatcher::callNextEventHandler(EventHandlerCallRef next,
                                                     const HotKeyEvent& event) {
    // A default-made reference has no chain and gives not handled without recording the event.
    auto chain = std::static_pointer_cast<const Chain>(next.chain);
    if (!chain) {
        return eventNotHandledErr;
    }
    return runChain(chain, next.next, event);
}

OSStatus HotKeyEventDispatcher::runChain(const std::shared_ptr<const Chain>& chain, size_t index,
                                         const HotKeyEvent& event) {
    // Past the end, including index 0 of an empty chain, no handler took the event.
    if (index >= chain->size()) {
        std::lock_guard lock(mutex_);
        // When full, the oldest goes first, keeping at most 64.
        if (passedOn_.size() == passedOnKept) {
            passedOn_.erase(passedOn_.begin());
        }
        passedOn_.push_back(event);
        return eventNotHandledErr;
    }
    return (*chain)[index](EventHandlerCallRef{chain, index + 1}, event);
}

std::vector<HotKeyEvent> HotKeyEventDispatcher::passedOnEvents() const {
    std::lock_guard lock(mutex_);
    return passedOn_;
}

void HotKeyEventDispatcher::forgetPassedOnEvents() {
    std::lock_guard lock(mutex_);
    passedOn_.clear();
}

} // namespace platform::keyboard
