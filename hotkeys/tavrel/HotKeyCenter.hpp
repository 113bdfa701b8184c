#pragma once

#include "hotkeys/tavrel/HotKey.hpp"
#include "hotkeys/tavrel/ModifierEventHandler.hpp"
#include "hotkeys/tavrel/RepeatingTimer.hpp"
#include "platform/keyboard/HotKeyEventDispatcher.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// The shared centre that registers hotkeys with the system, runs their handlers when the
// system reports a press, and repeats a held hotkey at the user's key-repeat rate. Doubled-
// modifier hotkeys are recorded but served by the double-tap detector, not by the system.
// Used on the main thread; the record is guarded all the same.
class HotKeyCenter : public std::enable_shared_from_this<HotKeyCenter> {
public:
    // The application-termination notification the centre observes (default centre).
    static constexpr const char* willTerminateNotification =
        "NSApplicationWillTerminateNotification";
    static constexpr const char* signatureText = "Tavrel";

    static HotKeyCenter& shared();

    // Records the hotkey and registers it with the system. False when the identifier is
    // recorded already, when the stored modifiers do not fit 32 bits, or when the system
    // refuses (the identifier is then free again).
    bool register_(const HotKeyPtr& hotKey);
    // Unregisters a hotkey that holds a system registration and removes its record.
    void unregister(const HotKeyPtr& hotKey);
    bool unregisterIdentifier(const std::string& identifier);
    void unregisterAll();
    void applicationWillTerminate();

    void removePressedEventType();
    void addPressedEventType();

    // Repeat held hotkeys that ask for it.
    bool detectKeyHold = true;

    HotKeyPtr hotKey(const std::string& identifier) const;
    std::vector<HotKeyPtr> hotKeys() const;
    bool isRepeating() const { return keyHoldInvoker_ && keyHoldInvoker_->isValid(); }
    ModifierEventHandler& modifierEventHandler() { return *modifierEventHandler_; }

    // The handling of the system's pressed and released events.
    OSStatus handlePressedEvent(const platform::keyboard::HotKeyEvent& event);
    OSStatus handleReleasedEvent(const platform::keyboard::HotKeyEvent& event);
    // Invokes the recorded doubled-modifier hotkeys of the tapped modifier (side included).
    void handleDoubleTap(ModifierFlags flags);

    HotKeyCenter();
    ~HotKeyCenter();
    HotKeyCenter(const HotKeyCenter&) = delete;
    HotKeyCenter& operator=(const HotKeyCenter&) = delete;

private:
    void start();
    void installEventHandlers();
    void observeModifierChanges();
    HotKeyPtr recordedWithId(uint32_t id) const;
    void removeRecord(const std::string& identifier);
    void scheduleKeyHold(platform::keyboard::EventHotKeyID id);
    void startKeyHold(platform::keyboard::EventHotKeyID id);
    void stopKeyHold();
    // Cancels the pending start of a repetition, its timer included.
    void cancelKeyHoldStart();

    mutable std::recursive_mutex lock_;
    std::map<std::string, HotKeyPtr> hotKeys_;
    uint32_t hotKeyCount_ = 0;
    std::shared_ptr<ModifierEventHandler> modifierEventHandler_;
    std::shared_ptr<RepeatingTimer> keyHoldInvoker_;
    // The main executor's timer that starts the repetition of a held key, while it is pending.
    std::optional<platform::runtime::MainExecutor::TimerId> keyHoldStart_;
    platform::reactive::AnyCancellable terminationObserver_;
    platform::keyboard::EventHandlerRef pressedHandler_;
    platform::keyboard::EventHandlerRef releasedHandler_;
    bool pressedTypeAdded_ = false;
    bool releasedTypeAdded_ = false;
};

} // namespace tavrel
