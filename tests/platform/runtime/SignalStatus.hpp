#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace platform::runtime::testing {

// A signal set from a process's or thread's status text in /proc: the line of that name
// ("SigBlk" blocked, "SigIgn" ignored, "SigCgt" caught), bit n - 1 for signal n. None when the
// text has no such line.
inline std::optional<unsigned long long> signalSet(const std::string& status,
                                                   std::string_view name) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
            return std::stoull(line.substr(name.size() + 1), nullptr, 16);
        }
    }
    return std::nullopt;
}

inline bool holds(unsigned long long set, int signal) {
    return (set >> (signal - 1)) & 1;
}

} // namespace platform::runtime::testing
