#pragma once

#include "platform/defaults/PlistValue.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::defaults {

// What a domain file may hold. The limits are far above anything a person writes by hand or
// a program keeps as settings, and low enough that reading a file stays cheap and a hostile
// file cannot exhaust the stack or the memory.
struct StoreLimits {
    static constexpr size_t maxFileBytes = 16u << 20;
    static constexpr size_t maxValueBytes = 4u << 20; // one key's value, as the file spells it
    static constexpr int maxDepth = 64;               // nested arrays and dictionaries
};

bool isValidUTF8(std::string_view text);

// Why the value cannot be saved and read back as it is (text that is not UTF-8, a number or
// date that is not finite, nesting or size beyond the limits, a dictionary the file would
// read back as data or a date), or nothing when it can. `bytes`, when given, receives what the
// value takes by the measure of the size limit (as far as the check went).
std::optional<std::string> whyNotStorable(const PlistValue& value, size_t* bytes = nullptr);
// The same for one entry of a dictionary that is a key's value: `bytes` receives what the entry
// adds to the dictionary's measure. The dictionary's own limits (its size, a lone key that names
// a tag) are the caller's to check.
std::optional<std::string> whyNotStorableEntry(const std::string& key, const PlistValue& value,
                                               size_t& bytes);

} // namespace platform::defaults
