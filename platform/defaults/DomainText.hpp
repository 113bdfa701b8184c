#pragma once

#include "platform/defaults/PlistValue.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::defaults {

// The file form of one domain: a JSON object with one member per key. Data and dates are
// objects with a single tagged member, {"$data": "<hex>"} and {"$date": <seconds since 1970>}.
bool isTag(std::string_view key);

// A value that could not be read (a broken tagged value, a null, nesting beyond the limit, a
// number beyond a double). It costs the innermost entry that holds it, a key of the domain or
// one entry of a dictionary or an array inside a key's value, and nothing else: one bad curve
// point does not cost the others.
struct DroppedEntry {
    std::string key;
    // Where in the key's value, as a JSON pointer ("/A-UUID", "/list/2"; an array's entry by
    // its place in the file, dropped entries before it counted); empty when the key's whole
    // value is lost.
    std::string within;
    bool operator==(const DroppedEntry&) const = default;
};

struct DomainReading {
    PlistValue::Dictionary values;
    std::vector<DroppedEntry> dropped;
};

// Logs what reading the file dropped: each of the first few values, then how many more.
void reportDropped(const std::string& file, const std::vector<DroppedEntry>& dropped);

// Reads a domain's text without recursion, within the store's limits. Nothing when the text
// is not one JSON object with nothing but white space after it; `error` then says why.
std::optional<DomainReading> readDomainText(std::string_view text, std::string* error = nullptr);

// The text of a domain whose values passed whyNotStorable(); nothing if one still cannot be
// written (the caller then leaves the file as it is).
std::optional<std::string> domainText(const PlistValue::Dictionary& values);

} // namespace platform::defaults
