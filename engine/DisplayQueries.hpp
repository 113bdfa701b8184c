#pragma once

#include "foundation/ScreenQueries.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/displays/DisplayTypes.hpp"

#include <optional>
#include <vector>

namespace noctavo {

using platform::displays::DisplayID;
using ScreenPtr = std::shared_ptr<platform::appkit::Screen>;

// The engine's questions to the window server about displays and screens. Failed calls are
// logged at the fault level and never stop the caller.
std::vector<DisplayID> onlineDisplayIDs(); // at most 16, in the window server's order
std::vector<DisplayID> activeDisplayIDs(); // at most 16
bool hasMouse(const platform::appkit::Screen& screen);
// The screen of a display, from the kept screen list (rebuilt on reconfiguration and wake,
// not per query: a key press asks this for display after display).
ScreenPtr screenForDisplayID(DisplayID id);
// Cannot fail: the library's serves as it is.
using kelvara::displayID;

} // namespace noctavo
