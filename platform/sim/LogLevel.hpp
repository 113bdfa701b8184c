#pragma once

#include <string_view>

namespace platform::sim {

// Shows the system log's entries of the named level and above (debug, info, default, error,
// fault) and hides the ones below. Returns false, changing nothing, for another name.
bool setLogLevel(std::string_view level);

} // namespace platform::sim
