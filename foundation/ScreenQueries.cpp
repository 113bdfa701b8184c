/*
 * Reads a screen's display id and its is-a-screen flag from its device description. It asks the
 * display services whether a display is built in and which display holds the cursor. On these it
 * builds searches that take the screens fresh from the window server on every call, not from
 * ScreenList, and return the first match in the window server's order.
 */
#include "foundation/ScreenQueries.hpp"

#include "platform/appkit/Pointer.hpp"
#include "platform/displays/DisplayServices.hpp"

#include <array>
#include <cstdio>
#include <string>

namespace kelvara {

using platform::appkit::Screen;
using platform::displays::DisplayError;
using platform::displays::DisplayID;
using platform::displays::DisplayServices;

std::optional<DisplayID> displayID(const Screen& screen) {
    const auto& description = screen.deviceDescription();
    auto entry = description.find(Screen::screenNumberKey);
    if (entry == description.end()) {
        return std::nullopt;
    }
    // Only an int64 value is taken as the display id; a value of any other type gives nothing.
    if (const auto* number = std::get_if<int64_t>(&entry->second)) {
        return static_cast<DisplayID>(*number);
    }
    return std::nullopt;
}

bool hasDisplayID(const Screen& screen, DisplayID id) {
    // A screen without an id never matches, since an empty optional compares unequal to any id.
    return displayID(screen) == id;
}

bool isBuiltin(const Screen& screen) {
    const auto id = displayID(screen);
    // Only a positive answer means built in. A screen without an id counts as not built in, so
    // externalScreens includes it.
    return id && DisplayServices::shared().isBuiltin(*id) > 0;
}

bool isScreen(const Screen& screen) {
    const auto& description = screen.deviceDescription();
    auto entry = description.find(Screen::deviceIsScreenKey);
    if (entry == description.end()) {
        return false;
    }
    const auto* text = std::get_if<std::string>(&entry->second);
    // Only the exact text "YES" counts.
    return text && *text == "YES";
}

bool hasMouse(const Screen& screen, const ErrorReport& report) {
    // The pointer location is tried first, and the display services are asked only when it falls
    // outside the frame.
    if (platform::mouseInRect(platform::appkit::mouseLocation(), screen.frame(), false)) {
        return true;
    }
    const auto cursor = DisplayServices::shared().cursorLocation();
    if (!cursor) {
        return false;
    }
    // Room for one display, so only the first display that holds the cursor is compared. It starts
    // at 0, and an error is only reported: the comparison below still runs against whatever
    // `found` holds.
    std::array<DisplayID, 1> found{0};
    uint32_t count = 0;
    const DisplayError error = DisplayServices::shared().displaysWithPoint(*cursor, found, count);
    if (error != DisplayError::success) {
        report("Error on getting displays with mouse location: " +
               platform::displays::describe(error));
    }
    const auto id = displayID(screen);
    return id && *id == found[0];
}

namespace {

ScreenPtr firstScreen(const std::function<bool(const Screen&)>& matches) {
    for (const auto& screen : Screen::screens()) {
        if (matches(*screen)) {
            return screen;
        }
    }
    return nullptr;
}

} // namespace

ScreenPtr screenWithMouse() {
    return firstScreen([](const Screen& s) { return hasMouse(s); });
}

ScreenPtr externalScreenWithMouse() {
    // isBuiltin is checked first, so the cursor queries run only for screens that are not built
    // in.
    return firstScreen([](const Screen& s) { return !isBuiltin(s) && hasMouse(s); });
}

ScreenPtr builtinScreen() {
    return firstScreen([](const Screen& s) { return isBuiltin(s); });
}

std::vector<ScreenPtr> externalScreens() {
    std::vector<ScreenPtr> result;
    for (const auto& screen : Screen::screens()) {
        if (!isBuiltin(*screen)) {
            result.push_back(screen);
        }
    }
    return result;
}

ScreenPtr onlyExternalScreen() {
    auto external = externalScreens();
    // Nothing when there are no external screens or there are several.
    return external.size() == 1 ? external.front() : nullptr;
}

ScreenPtr screenForDisplayID(DisplayID id) {
    return firstScreen([id](const Screen& s) { return hasDisplayID(s, id); });
}

} // namespace kelvara
