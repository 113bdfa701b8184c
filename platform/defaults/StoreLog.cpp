/*
 * Sends the store's problems to the system log as errors under "platform.defaults", and caps a run
 * of them at a fixed number of lines.
 */
#include "platform/defaults/StoreLog.hpp"

#include "platform/log/SystemLog.hpp"

#include <algorithm>

namespace platform::defaults {

void logStoreError(std::string text) {
    log::OSLog("platform.defaults", "default").write(log::LogType::Error, std::move(text));
}

void logBounded(size_t count, const std::function<std::string(size_t)>& line,
                const std::function<std::string(size_t)>& rest) {
    const size_t named = std::min(count, maxLinesPerReport);
    for (size_t i = 0; i < named; ++i) {
        logStoreError(line(i));
    }
    if (count > named) {
        logStoreError(rest(count - named));
    }
}

} // namespace platform::defaults
