/*
 * Writes at most maxLinesPerReport error lines to the defaults log, naming items by index, then
 * one line summing up the rest.
 */
#include "platform/defaults/BoundedReport.hpp"

#include "platform/log/SystemLog.hpp"

#include <algorithm>

namespace platform::defaults {

void logBounded(size_t count, const std::function<std::string(size_t)>& line,
                const std::function<std::string(size_t)>& rest) {
    const log::OSLog store("platform.defaults", "default");
    const size_t named = std::min(count, maxLinesPerReport);
    for (size_t i = 0; i < named; ++i) {
        store.write(log::LogType::Error, line(i));
    }
    if (count > named) {
        // rest gets how many were left out: if the cap were 10, 12 items would give ten lines and
        // rest(2).
        store.write(log::LogType::Error, rest(count - named));
    }
}

} // namespace platform::defaults
