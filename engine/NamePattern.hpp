#pragma once

#include <string>
#include <string_view>

namespace noctavo {

// A regular expression searched anywhere in a display name, ignoring case and diacritics
// ("Écran AirPlay" matches "airplay").
bool nameMatches(std::string_view name, const char* pattern);
// The name folded the way the patterns are matched: accents removed, lower case.
std::string foldedName(std::string_view name);

} // namespace noctavo
