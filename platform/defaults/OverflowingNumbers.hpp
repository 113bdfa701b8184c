#pragma once

#include <string>
#include <string_view>

namespace platform::defaults {

// A JSON number too large for a double (1e999, -1e400, four hundred digits) stops a JSON
// parser where it stands. This spells each such number of the text as null, padded with
// spaces to the same length, so a reader can drop it as the unreadable value it is and read
// on. Everything else, strings and the numbers that fit included, stays as it was.
std::string withOverflowingNumbersAsNull(std::string_view json);

} // namespace platform::defaults
