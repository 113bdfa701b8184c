#pragma once

#include <string>
#include <vector>

namespace platform::defaults {

// Where a stored collection's decoding left out an entry of the wrong type rather than losing
// the whole value: a JSON pointer within the value ("/3" for an array's fourth element,
// "/name" for a dictionary's entry).
using LeftOut = std::vector<std::string>;

// Logs what the key's stored value left out, the first few entries by name and the rest by
// their count. A value is decoded at every read and for every
// subscriber's change record, old value included: the same entries of a key are reported once,
// until it leaves out others.
void reportLeftOut(const std::string& key, const LeftOut& leftOut);

} // namespace platform::defaults
