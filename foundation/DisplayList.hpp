#pragma once

#include "platform/displays/DisplayTypes.hpp"

#include <optional>
#include <vector>

namespace kelvara {

// The window server's online and active displays, at most 16, in its order. A failing query
// prints its message and the error on standard output and yields what it reported.
std::vector<platform::displays::DisplayID> onlineDisplayIDs();
std::vector<platform::displays::DisplayID> activeDisplayIDs();
bool isDisplayOnline(platform::displays::DisplayID id);
bool isDisplayActive(platform::displays::DisplayID id);
// The first online display that is built in.
std::optional<platform::displays::DisplayID> builtinDisplayID();

} // namespace kelvara
