#pragma once

#include "foundation/AppKitHelpers.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/displays/DisplayTypes.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace kelvara {

using ScreenPtr = std::shared_ptr<platform::appkit::Screen>;

// Questions about one screen. Its display ID is the number under "NSScreenNumber" in its
// device description; a screen without one has no ID, is never built in and counts as
// external.
std::optional<platform::displays::DisplayID> displayID(const platform::appkit::Screen& screen);
bool hasDisplayID(const platform::appkit::Screen& screen, platform::displays::DisplayID id);
bool isBuiltin(const platform::appkit::Screen& screen);
bool isScreen(const platform::appkit::Screen& screen);
// The pointer is in the screen's frame, or the window server places the cursor on its
// display. A failed window-server call is reported and answers false.
bool hasMouse(const platform::appkit::Screen& screen, const ErrorReport& report = printErrorLine);

// Screens picked from the current list, in its order.
ScreenPtr screenWithMouse();
ScreenPtr externalScreenWithMouse();
ScreenPtr builtinScreen();
std::vector<ScreenPtr> externalScreens();
// The external screen when there is exactly one.
ScreenPtr onlyExternalScreen();
ScreenPtr screenForDisplayID(platform::displays::DisplayID id);

} // namespace kelvara
