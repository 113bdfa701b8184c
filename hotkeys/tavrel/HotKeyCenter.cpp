/*
 * Keeps the process-wide hotkey registry. Hotkeys are recorded by identifier under a recursive
 * lock and registered with the system hot-key service under this module's signature and an
 * increasing id. When the dispatcher reports a press, the id finds the record again. A press runs
 * the hotkey's handler and, if asked, schedules a repetition that starts after the initial
 * key-repeat delay and ticks at the repeat interval until a release or another press.
 * Doubled-modifier hotkeys bypass the system and are invoked by the double-tap detector, which the
 * input monitors feed. Termination stops repetition and unregisters system hotkeys.
 */
#include "hotkeys/tavrel/HotKeyCenter.hpp"

#include "foundation/Logger.hpp"
#include "hotkeys/tavrel/KeyRepeatTiming.hpp"
#include "hotkeys/tavrel/RegistryGuard.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/keyboard/HotKeySystem.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <limits>

namespace tavrel {

namespace kb = platform::keyboard;
using kb::eventNotHandledErr;
using kb::noErr;
using platform::runtime::MainExecutor;

namespace {

// The two kinds get separate specs and handlers so the pressed type can be removed from and
// re-added to its handler on its own.
constexpr kb::EventTypeSpec pressedType{kb::eventClassKeyboard, kb::eventHotKeyPressed};
constexpr kb::EventTypeSpec releasedType{kb::eventClassKeyboard, kb::eventHotKeyReleased};
// Window for a double tap: the second press of the same modifier must come before the clearing
// scheduled this long after the first.
constexpr auto doubleTapCleanInterval = std::chrono::milliseconds(300);

// Every system registration and every event check uses this code, so presses of hot keys
// registered elsewhere under another signature are told apart.
kb::FourCharCode signature() {
    return kb::fourCharCode(HotKeyCenter::signatureText);
}

} // namespace

HotKeyCenter& HotKeyCenter::shared() {
    // Held for the life of the process, so the weak references of queued work always resolve.
    static auto* centre = [] {
        // start runs only after make_shared returns, because weak_from_this, which start captures,
        // is empty until a shared_ptr owns the object.
        auto* holder = new std::shared_ptr<HotKeyCenter>(std::make_shared<HotKeyCenter>());
        (*holder)->start();
        return holder;
    }();
    return **centre;
}

HotKeyCenter::HotKeyCenter()
    : modifierEventHandler_(
          ModifierEventHandler::make(doubleTapCleanInterval, ModifierEventHandler::mainQueue())) {}

HotKeyCenter::~HotKeyCenter() {
    terminationObserver_.cancel();
}

void HotKeyCenter::start() {
    installEventHandlers();
    observeModifierChanges();
    terminationObserver_ = platform::notify::NotificationCenter::defaultCenter().addObserver(
        willTerminateNotification, nullptr,
        [weak = weak_from_this()](const platform::notify::Notification&) {
            if (auto self = weak.lock()) {
                self->applicationWillTerminate();
            }
        });
}

// The dispatcher calls these with the shared centre, whatever centre installed them.
void HotKeyCenter::installEventHandlers() {
    auto& dispatcher = kb::HotKeyEventDispatcher::shared();
    pressedHandler_ = dispatcher.installEventHandler(
        {pressedType}, [](kb::EventHandlerCallRef next, const kb::HotKeyEvent& event) {
            // Any status other than eventNotHandledErr ends the event here; eventNotHandledErr
            // (another signature, or a handler that forwards) hands it to the next handler in the
            // chain.
            const OSStatus status = HotKeyCenter::shared().handlePressedEvent(event);
            if (status == eventNotHandledErr) {
                return kb::HotKeyEventDispatcher::shared().callNextEventHandler(next, event);
            }
            return status;
        });
    // Tracks whether the pressed type is attached to pressedHandler_; removePressedEventType and
    // addPressedEventType toggle it.
    pressedTypeAdded_ = true;
    releasedHandler_ = dispatcher.installEventHandler(
        {releasedType}, [](kb::EventHandlerCallRef next, const kb::HotKeyEvent& event) {
            const OSStatus status = HotKeyCenter::shared().handleReleasedEvent(event);
            if (status == eventNotHandledErr) {
                return kb::HotKeyEventDispatcher::shared().callNextEventHandler(next, event);
            }
            return status;
        });
    releasedTypeAdded_ = true;
}

// Every modifier change, in this application or another, feeds the double-tap detector. The
// monitors stay installed for the life of the process.
void HotKeyCenter::observeModifierChanges() {
    auto& monitors = platform::input::EventMonitors::shared();
    std::weak_ptr<HotKeyCenter> weak = weak_from_this();
    // Only a weak reference is captured, since the monitors stay installed; once the centre is
    // gone the events are dropped.
    auto feed = [weak](const platform::input::InputEvent& event) {
        if (auto self = weak.lock()) {
            self->modifierEventHandler_->handleModifiersEvent(event.modifierFlags, event.timestamp);
        }
    };
    monitors.addGlobalMonitor(platform::input::eventMask::flagsChanged, feed);
    monitors.addLocalMonitor(platform::input::eventMask::flagsChanged,
                             [feed](const platform::input::InputEvent& event) {
                                 feed(event);
                                 // Returning the event lets it continue on to the application; the
                                 // local monitor only observes.
                                 return std::optional(event);
                             });
    // The detector reports the first tap's flags; handleDoubleTap maps them to the stored doubled
    // combinations.
    modifierEventHandler_->doubleTapped = [weak](ModifierFlags flags) {
        if (auto self = weak.lock()) {
            self->handleDoubleTap(flags);
        }
    };
}

bool HotKeyCenter::register_(const HotKeyPtr& hotKey) {
    {
        RegistryGuard guard(lock_);
        // A duplicate is refused before anything changes, and the record is made before the system
        // call, so a second register_ of the same identifier fails meanwhile.
        if (hotKeys_.contains(hotKey->identifier())) {
            return false;
        }
        const auto modifiers = hotKey->keyCombo().modifiers();
        // The modifiers are cast to uint32_t for the system below, so values outside 0 to 2^32-1
        // are refused rather than truncated.
        if (modifiers < 0 || modifiers > std::numeric_limits<uint32_t>::max()) {
            return false;
        }
        hotKeys_[hotKey->identifier()] = hotKey;
    }
    // A doubled-modifier hotkey stays recorded with no system registration, id or ref; unregister
    // and unregisterAll therefore leave its record in place.
    if (hotKey->keyCombo().doubledModifiers()) {
        return true;
    }
    // Ids start at 0, and the count advances only after the system accepts, so a refused id is
    // reused. Example: A gets 0, B is refused with 1, C then gets 1.
    const uint32_t id = hotKeyCount_;
    kb::HotKeyRef ref;
    const OSStatus status = kb::HotKeySystem::shared().registerHotKey(
        hotKey->keyCombo().layoutKeyCode(), static_cast<uint32_t>(hotKey->keyCombo().modifiers()),
        kb::EventHotKeyID{signature(), id}, ref);
    if (status != noErr) {
        // Undoes the record made above so the identifier can be registered again.
        removeRecord(hotKey->identifier());
        return false;
    }
    hotKey->hotKeyId = id;
    hotKey->hotKeyRef = ref;
    ++hotKeyCount_;
    return true;
}

void HotKeyCenter::unregister(const HotKeyPtr& hotKey) {
    if (!hotKey->hotKeyRef) {
        return;
    }
    // A failed system unregistration is only logged; the record, id and ref are cleared
    // regardless.
    if (const OSStatus status = kb::HotKeySystem::shared().unregisterHotKey(*hotKey->hotKeyRef);
        status != noErr) {
        kelvara::log.error("Unregistering hotkey " + hotKey->identifier() +
                           " failed: " + std::to_string(status));
    }
    removeRecord(hotKey->identifier());
    hotKey->hotKeyId.reset();
    hotKey->hotKeyRef.reset();
}

bool HotKeyCenter::unregisterIdentifier(const std::string& identifier) {
    RegistryGuard guard(lock_);
    auto it = hotKeys_.find(identifier);
    if (it == hotKeys_.end()) {
        return false;
    }
    // The copy keeps the hotkey alive after unregister erases the map entry it->second refers to;
    // lock_ is recursive, so the nested locking in removeRecord does not deadlock.
    unregister(HotKeyPtr(it->second));
    return true;
}

void HotKeyCenter::unregisterAll() {
    RegistryGuard guard(lock_);
    // Iterates a copy because unregister erases entries from hotKeys_.
    const auto recorded = hotKeys_;
    for (const auto& [identifier, hotKey] : recorded) {
        if (hotKey->hotKeyRef) {
            unregister(hotKey);
        }
    }
}

void HotKeyCenter::applicationWillTerminate() {
    // Stopping first cancels both the pending start and the repeating timer before any record is
    // removed.
    stopKeyHold();
    unregisterAll();
}

void HotKeyCenter::removePressedEventType() {
    if (pressedTypeAdded_) {
        // The flag stays true when removal fails, so a later call tries again; addPressedEventType
        // sets it only on success.
        pressedTypeAdded_ = kb::HotKeyEventDispatcher::shared().removeEventTypesFromHandler(
                                pressedHandler_, {pressedType}) != noErr;
    }
}

void HotKeyCenter::addPressedEventType() {
    if (!pressedTypeAdded_) {
        pressedTypeAdded_ = kb::HotKeyEventDispatcher::shared().addEventTypesToHandler(
                                pressedHandler_, {pressedType}) == noErr;
    }
}

HotKeyPtr HotKeyCenter::hotKey(const std::string& identifier) const {
    RegistryGuard guard(lock_);
    auto it = hotKeys_.find(identifier);
    return it == hotKeys_.end() ? nullptr : it->second;
}

std::vector<HotKeyPtr> HotKeyCenter::hotKeys() const {
    RegistryGuard guard(lock_);
    std::vector<HotKeyPtr> result;
    for (const auto& [identifier, hotKey] : hotKeys_) {
        result.push_back(hotKey);
    }
    return result;
}

// A linear scan; doubled-modifier hotkeys have no id and never match, nor does an id cleared by
// unregister.
HotKeyPtr HotKeyCenter::recordedWithId(uint32_t id) const {
    RegistryGuard guard(lock_);
    for (const auto& [identifier, hotKey] : hotKeys_) {
        if (hotKey->hotKeyId == id) {
            return hotKey;
        }
    }
    return nullptr;
}

void HotKeyCenter::removeRecord(const std::string& identifier) {
    RegistryGuard guard(lock_);
    hotKeys_.erase(identifier);
}

OSStatus HotKeyCenter::handlePressedEvent(const kb::HotKeyEvent& event) {
    kb::EventHotKeyID id;
    if (const OSStatus status = kb::getHotKeyID(event, id); status != noErr) {
        return status;
    }
    // Another module's hot key is not ours to handle.
    if (id.signature != signature()) {
        return eventNotHandledErr;
    }
    // A press of our signature whose id has no record returns noErr, so the event is consumed
    // rather than passed on.
    auto hotKey = recordedWithId(id.id);
    if (event.kind != kb::eventHotKeyPressed || !hotKey) {
        return noErr;
    }
    const OSStatus result = hotKey->invoke();
    // Repetition needs both the centre-wide flag and the hotkey's own; the handler's status is
    // returned either way.
    if (detectKeyHold && hotKey->detectKeyHold) {
        scheduleKeyHold(id);
    }
    return result;
}

OSStatus HotKeyCenter::handleReleasedEvent(const kb::HotKeyEvent& event) {
    kb::EventHotKeyID id;
    if (const OSStatus status = kb::getHotKeyID(event, id); status != noErr) {
        return status;
    }
    if (id.signature != signature()) {
        return eventNotHandledErr;
    }
    // Any release under our signature stops the repetition, whichever hotkey is repeating.
    if (event.kind == kb::eventHotKeyReleased) {
        stopKeyHold();
    }
    return noErr;
}

void HotKeyCenter::handleDoubleTap(ModifierFlags flags) {
    RegistryGuard guard(lock_);
    // Converted the same way KeyCombo::doubled stores its bits, so exact equality picks the
    // combinations of that modifier and side.
    const HotKeyModifiers bits = cocoaToCarbonModifiers(false, flags);
    // Matches are collected first, so a handler run at once that registers or unregisters,
    // re-entering lock_ on this thread, cannot change hotKeys_ mid-iteration.
    std::vector<HotKeyPtr> tapped;
    for (const auto& [identifier, hotKey] : hotKeys_) {
        if (hotKey->keyCombo().doubledModifiers() && hotKey->keyCombo().modifiers() == bits) {
            tapped.push_back(hotKey);
        }
    }
    for (const auto& hotKey : tapped) {
        hotKey->invoke();
    }
}

void HotKeyCenter::scheduleKeyHold(kb::EventHotKeyID id) {
    // Only the latest press keeps a pending start; an earlier one is cancelled.
    cancelKeyHoldStart();
    // Example: an initial key-repeat preference of 15 units gives 225 ms, whose nanosecond count
    // is added to the executor's now.
    const uint64_t deadline =
        MainExecutor::shared().now() + static_cast<uint64_t>(initialKeyRepeatDelay().count());
    keyHoldStart_ = MainExecutor::shared().schedule(deadline, [weak = weak_from_this(), id] {
        if (auto self = weak.lock()) {
            // The timer has fired, so its id is forgotten before repetition starts and
            // cancelKeyHoldStart leaves it alone.
            self->keyHoldStart_.reset();
            self->startKeyHold(id);
        }
    });
}

// The timer itself goes, not only its work: presses while no time passes would otherwise each
// leave one queued until its deadline.
void HotKeyCenter::cancelKeyHoldStart() {
    if (keyHoldStart_) {
        MainExecutor::shared().cancelTimer(*keyHoldStart_);
        keyHoldStart_.reset();
    }
}

void HotKeyCenter::startKeyHold(kb::EventHotKeyID id) {
    // Each tick looks the id up again, so a hotkey unregistered while held ends its own
    // repetition.
    auto timer = RepeatingTimer::scheduled(keyRepeatInterval(),
                                           [weak = weak_from_this(), id](RepeatingTimer& timer) {
                                               auto self = weak.lock();
                                               if (!self) {
                                                   timer.invalidate();
                                                   return;
                                               }
                                               if (auto hotKey = self->recordedWithId(id.id)) {
                                                   hotKey->invoke();
                                               } else {
                                                   timer.invalidate();
                                               }
                                           });
    // The previous repetition is invalidated before the new timer replaces it, so at most one
    // keeps ticking.
    if (keyHoldInvoker_) {
        keyHoldInvoker_->invalidate();
    }
    keyHoldInvoker_ = timer;
}

void HotKeyCenter::stopKeyHold() {
    // The invalidated timer stays in keyHoldInvoker_, so isRepeating reads false through isValid
    // until a new repetition replaces it.
    if (keyHoldInvoker_) {
        keyHoldInvoker_->invalidate();
    }
    cancelKeyHoldStart();
}

} // namespace tavrel
