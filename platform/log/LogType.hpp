#pragma once

#include <string_view>

namespace platform::log {

// The system log's entry types.
enum class LogType { Default, Info, Debug, Error, Fault };

std::string_view name(LogType type);

} // namespace platform::log
