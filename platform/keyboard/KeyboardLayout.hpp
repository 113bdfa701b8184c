#pragma once

#include "platform/keyboard/LayoutKey.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::keyboard {

// One keyboard layout: for each virtual key code, the key it types (when the layout has one
// of the named keys there) and the characters it gives without and with Shift.
class KeyboardLayout {
public:
    struct Entry {
        std::optional<LayoutKey> key;
        std::string plain;   // empty: no character
        std::string shifted; // empty: no character
    };

    KeyboardLayout(std::string identifier, bool asciiCapable, std::map<uint16_t, Entry> entries);

    // The two layouts the simulated desktop ships.
    static std::shared_ptr<const KeyboardLayout> usQWERTY();
    static std::shared_ptr<const KeyboardLayout> germanQWERTZ();

    const std::string& identifier() const { return identifier_; }
    bool isASCIICapable() const { return asciiCapable_; }

    std::optional<LayoutKey> key(uint16_t keyCode) const;
    std::optional<uint16_t> keyCode(LayoutKey key) const;
    std::optional<std::string> character(uint16_t keyCode, bool shifted) const;

private:
    std::string identifier_;
    bool asciiCapable_;
    std::map<uint16_t, Entry> entries_;
};

} // namespace platform::keyboard
