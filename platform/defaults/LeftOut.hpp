#pragma once

#include "platform/defaults/PlistValue.hpp"

#include <string>
#include <vector>

namespace platform::defaults {

// An entry a stored collection's decoding left out rather than losing the whole value.
struct LeftOutEntry {
    // Not of the entry's type at all, or of its type (a curve point's text) but not readable.
    enum class Why { wrongType, unreadable };

    // A JSON pointer within the value: "/3" for an array's fourth element, "/name" for a
    // dictionary's entry.
    std::string at;
    Why why = Why::wrongType;
    bool operator==(const LeftOutEntry&) const = default;
};
using LeftOut = std::vector<LeftOutEntry>;

// A value is decoded at every read and for every subscriber's change record, old value
// included, so each report below is said once for what it says of a key, until the key's value
// says otherwise.

// Logs what the key's stored value left out, the first few entries by name and the rest by
// their count.
void reportLeftOut(const std::string& key, const LeftOut& leftOut);
// Logs that the key's stored value is of the wrong type, so that the key reads as its default.
void reportWrongType(const std::string& key, const PlistValue& value);

} // namespace platform::defaults
