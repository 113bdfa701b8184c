#pragma once

#include "foundation/TimeDifference.hpp"
#include "hotkeys/kelvara/GlobalEventMonitor.hpp"
#include "hotkeys/kelvara/HotkeyFamily.hpp"
#include "hotkeys/kelvara/LocalEventMonitor.hpp"
#include "hotkeys/tavrel/KeyCombo.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/reactive/ObservableObject.hpp"
#include "platform/reactive/Published.hpp"
#include "platform/reactive/Subject.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kelvara {

// The manager of modifier-triggered hotkey families. It tracks which side-specific modifier
// keys are held, registers a family's hotkeys with the system only while every modifier of the
// family is held, counts quick repeated presses of one modifier combination, and publishes
// all of it. Used through the shared instance, on the main thread.
class KeysManager : public platform::reactive::ObservableObject {
public:
    template <class T>
    using Published = platform::reactive::Published<T>;
    using Callback = std::function<void()>;
    using KeyCallback = std::function<void(LayoutKey)>;
    using MultiTap = std::pair<TriggerKeyList, int64_t>;

    static constexpr const char* activeSpaceDidChangeNotification =
        "NSWorkspaceActiveSpaceDidChangeNotification";

    static KeysManager& shared();

    // --- modifier state (published) ---
    Published<bool> rcmd{false, this}, ralt{false, this}, rshift{false, this}, rctrl{false, this},
        lcmd{false, this}, lalt{false, this}, lctrl{false, this}, lshift{false, this},
        fn{false, this};
    // The held side-specific modifiers, in raw-value order.
    Published<TriggerKeyList> flags{{}, this};
    Published<ModifierFlags> lastModifierFlags;
    Published<std::map<TriggerKeyList, int64_t>> multiTap{{}, this};
    Published<std::map<TriggerKeyList, Date>> multiTapTime{{}, this};
    platform::reactive::PassthroughSubject<MultiTap> multiTapPublisher;

    // --- callbacks (empty: none) ---
    std::function<void(ModifierFlags)> onFlagsChanged;
    Callback onSpecialHotkey;
    Callback onRegisterSpecialHotkey;
    Callback onUnregisterSpecialHotkey;

    // --- the test combination ---
    Published<Callback> testKeyHandler{nullptr, this};
    Published<std::optional<tavrel::KeyCombo>> testKeyCombo{std::nullopt, this};
    Published<bool> testKeyPressed{false, this};
    Published<bool> testKeyForward{false, this};
    const Published<tavrel::HotKeyPtr>& testHotkey() const { return testHotkey_; }
    // Registers a new test hotkey and unregisters the one it replaces.
    void setTestHotkey(tavrel::HotKeyPtr hotkey);

    // --- families ---
    HotkeyFamilyState& family(HotkeyFamily f) { return *families_[static_cast<size_t>(f)]; }
    const HotkeyFamilyState& family(HotkeyFamily f) const {
        return *families_[static_cast<size_t>(f)];
    }
    // Primary and secondary: rebuilds the hotkeys (reinitHotkeys). Derived families: sets the
    // family's disabled flag to whether the list is empty.
    void setKeyModifiers(HotkeyFamily f, TriggerKeyList modifiers);
    // Unregisters the replaced hotkeys when initialized.
    void setHotkeys(HotkeyFamily f, std::vector<tavrel::HotKeyPtr> hotkeys);
    const Published<TriggerKeyList>& primaryKeyModifiers() const {
        return family(HotkeyFamily::primary).keyModifiers;
    }
    const Published<TriggerKeyList>& secondaryKeyModifiers() const {
        return family(HotkeyFamily::secondary).keyModifiers;
    }
    void setPrimaryKeyModifiers(TriggerKeyList m) { setKeyModifiers(HotkeyFamily::primary, m); }
    void setSecondaryKeyModifiers(TriggerKeyList m) { setKeyModifiers(HotkeyFamily::secondary, m); }

    // --- the special hotkey ---
    Published<bool> specialHotkeyRegistered{false, this};
    const Published<TriggerKeyList>& specialKeyModifiers() const { return specialKeyModifiers_; }
    void setSpecialKeyModifiers(TriggerKeyList modifiers);
    const Published<std::optional<LayoutKey>>& specialKey() const { return specialKey_; }
    void setSpecialKey(std::optional<LayoutKey> key);
    const tavrel::HotKeyPtr& specialHotkey() const { return specialHotkey_; }
    void setSpecialHotkey(tavrel::HotKeyPtr hotkey);
    // Computed on first read and kept (reinitHotkeys computes it again).
    const std::string& specialKeyIdentifier();
    // The special key's US ANSI code at the first read, kept for good.
    std::optional<uint16_t> specialKeyCode();
    bool keepSpecialKeyPosition = false;

    bool initialized() const { return initialized_; }
    // Setting true derives the modifier lists again.
    void setInitialized(bool value);

    std::shared_ptr<GlobalEventMonitor> globalEventMonitor;
    std::shared_ptr<LocalEventMonitor> localEventMonitor;
    platform::reactive::CancellableSet observers;

    // --- operations ---
    void handleFlags(ModifierFlags flags);
    void initFlagsMonitor();
    void initKeyModifiers();
    void initHotkeys();
    void initSpecialHotkey();
    void initFamilyHotkeys(HotkeyFamily f);
    void initPrimaryHotkeys() { initFamilyHotkeys(HotkeyFamily::primary); }
    void initSecondaryHotkeys() { initFamilyHotkeys(HotkeyFamily::secondary); }
    void initAltHotkeys() { initFamilyHotkeys(HotkeyFamily::alt); }
    void initRightShiftHotkeys() { initFamilyHotkeys(HotkeyFamily::rightShift); }
    void initLeftShiftHotkeys() { initFamilyHotkeys(HotkeyFamily::leftShift); }
    void initSecondaryAltHotkeys() { initFamilyHotkeys(HotkeyFamily::secondaryAlt); }
    void initSecondaryRightShiftHotkeys() { initFamilyHotkeys(HotkeyFamily::secondaryRightShift); }
    void initSecondaryLeftShiftHotkeys() { initFamilyHotkeys(HotkeyFamily::secondaryLeftShift); }
    void registerHotkeys(HotkeyFamily f);
    void unregisterHotkeys(HotkeyFamily f);
    void registerSpecialHotkey();
    void unregisterSpecialHotkey();
    void reinitHotkeys();
    std::vector<tavrel::HotKeyPtr> hotkeys(const KeyList& keys, ModifierFlags flags,
                                           const std::string& prefix, bool keyHold,
                                           const std::optional<KeyList>& leftOut,
                                           tavrel::HotKey::Handler handler) const;
    // True when the press was the armed test combination and must go no further.
    bool testKeyComboPressed(tavrel::HotKey& hotkey);
    void handleSpecialHotkey(tavrel::HotKey& hotkey);
    void handleFamilyHotkey(HotkeyFamily f, tavrel::HotKey& hotkey);

private:
    KeysManager();
    void observeActiveSpace();
    void observeLayout();
    void spaceChanged();
    void layoutChanged();
    void countMultiTap(const TriggerKeyList& list);
    bool canExist(HotkeyFamily f) const;
    void setDerivedModifiers(HotkeyFamily f, TriggerKeyList modifiers);
    bool acceptsPress(const TriggerKeyList& modifiers, tavrel::HotKey& hotkey);

    std::array<std::unique_ptr<HotkeyFamilyState>, 8> families_;
    Published<TriggerKeyList> specialKeyModifiers_{{TriggerKey::ralt, TriggerKey::rshift}, this};
    Published<std::optional<LayoutKey>> specialKey_{std::nullopt, this};
    Published<tavrel::HotKeyPtr> testHotkey_{nullptr, this};
    tavrel::HotKeyPtr specialHotkey_;
    std::optional<std::string> specialKeyIdentifier_;
    std::optional<std::optional<uint16_t>> specialKeyCode_;
    bool initialized_ = false;
};

// Whether the side-specific modifier is held now, as the shared keys manager saw it last.
bool isPressed(TriggerKey key);
// True for an empty list, or when every key of it is held.
bool allPressed(const TriggerKeyList& list);

} // namespace kelvara
