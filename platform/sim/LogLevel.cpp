/*
 * Finds the named level in an array ordered low to high, enables it and every level after it, and
 * disables the ones before it.
 */
#include "platform/sim/LogLevel.hpp"

#include "platform/log/SystemLog.hpp"

#include <algorithm>
#include <array>

namespace platform::sim {

bool setLogLevel(std::string_view level) {
    using log::LogType;
    constexpr std::array kLowToHigh{LogType::Debug, LogType::Info, LogType::Default, LogType::Error,
                                    LogType::Fault};
    const auto chosen = std::find_if(kLowToHigh.begin(), kLowToHigh.end(),
                                     [level](LogType type) { return log::name(type) == level; });
    if (chosen == kLowToHigh.end()) {
        return false;
    }
    for (auto type = kLowToHigh.begin(); type != kLowToHigh.end(); ++type) {
        // Iterators compare in array order, so the level info leaves only debug disabled.
        log::SystemLog::shared().setEnabled(*type, type >= chosen);
    }
    return true;
}

} // namespace platform::sim
