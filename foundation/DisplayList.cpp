/*
 * Answers display questions from fresh window-server queries, with nothing cached between calls.
 * The membership tests and the built-in search each re-read the list, so they see the set as it
 * stands at that moment.
 */
#include "foundation/DisplayList.hpp"

#include "foundation/AppKitHelpers.hpp"

#include <algorithm>

namespace kelvara {

using platform::displays::DisplayID;
using platform::displays::DisplayServices;

std::vector<DisplayID> onlineDisplayIDs() {
    return displayIDList(onlineDisplayQuery(), "Error on getting online displays: ");
}

std::vector<DisplayID> activeDisplayIDs() {
    return displayIDList(activeDisplayQuery(), "Error on getting active displays: ");
}

bool isDisplayOnline(DisplayID id) {
    return std::ranges::count(onlineDisplayIDs(), id) > 0;
}

bool isDisplayActive(DisplayID id) {
    return std::ranges::count(activeDisplayIDs(), id) > 0;
}

std::optional<DisplayID> builtinDisplayID() {
    for (DisplayID id : onlineDisplayIDs()) {
        // Only a positive answer counts, and the first such display in the server's order wins.
        if (DisplayServices::shared().isBuiltin(id) > 0) {
            return id;
        }
    }
    return std::nullopt;
}

} // namespace kelvara
