/*
 * One log record: its type, subsystem, category and text, compared member by member.
 */
#pragma once

#include "platform/log/LogType.hpp"

#include <string>

namespace platform::log {

struct LogEntry {
    LogType type;
    std::string subsystem;
    std::string category;
    std::string text;

    bool operator==(const LogEntry&) const = default;
};

} // namespace platform::log
