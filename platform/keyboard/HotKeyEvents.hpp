#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::keyboard {

// Status codes of the system's event and hot-key services.
using OSStatus = int32_t;
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus eventParameterNotFoundErr = -9870;
inline constexpr OSStatus eventNotHandledErr = -9874;
inline constexpr OSStatus eventHotKeyExistsErr = -9878;
inline constexpr OSStatus eventHotKeyInvalidErr = -9879;

using FourCharCode = uint32_t;

// The four-character code of a text: its first four bytes, big-endian, padded with spaces.
constexpr FourCharCode fourCharCode(std::string_view text) {
    FourCharCode code = 0;
    for (size_t i = 0; i < 4; ++i) {
        const auto byte = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        code = (code << 8) | byte;
    }
    return code;
}

inline constexpr FourCharCode eventClassKeyboard = fourCharCode("keyb");
inline constexpr uint32_t eventHotKeyPressed = 5;
inline constexpr uint32_t eventHotKeyReleased = 6;

// The identity the application gives a hot key when it registers it.
struct EventHotKeyID {
    FourCharCode signature = 0;
    uint32_t id = 0;
    bool operator==(const EventHotKeyID&) const = default;
};

struct EventTypeSpec {
    FourCharCode eventClass = 0;
    uint32_t eventKind = 0;
    bool operator==(const EventTypeSpec&) const = default;
};

// A hot-key event as the event dispatcher hands it to the installed handlers. Its direct
// object is the hot key's identity; an event may lack it.
struct HotKeyEvent {
    FourCharCode eventClass = eventClassKeyboard;
    uint32_t kind = eventHotKeyPressed;
    std::optional<EventHotKeyID> directObject;
};

// Reads the event's hot-key identity; eventParameterNotFoundErr when it has none.
inline OSStatus getHotKeyID(const HotKeyEvent& event, EventHotKeyID& out) {
    if (!event.directObject) {
        return eventParameterNotFoundErr;
    }
    out = *event.directObject;
    return noErr;
}

// The system's handle of one registered hot key.
struct HotKeyRef {
    uint64_t value = 0;
    bool operator==(const HotKeyRef&) const = default;
};

// The system's handle of one installed event handler.
struct EventHandlerRef {
    uint64_t value = 0;
    bool operator==(const EventHandlerRef&) const = default;
};

} // namespace platform::keyboard
