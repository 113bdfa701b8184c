/*
 * Answers the engine's display and screen questions through the library's queries, sending every
 * failure message to the fault-level log instead of stopping the caller.
 */
#include "engine/DisplayQueries.hpp"

#include "foundation/AppKitHelpers.hpp"
#include "foundation/Logger.hpp"
#include "foundation/ScreenList.hpp"
#include "foundation/ScreenQueries.hpp"

namespace noctavo {

namespace {

// Passed to the library calls as their error sink; each failure becomes one critical log line.
void logFault(const std::string& line) {
    kelvara::log.critical(line);
}

} // namespace

std::vector<DisplayID> onlineDisplayIDs() {
    return kelvara::displayIDList(kelvara::onlineDisplayQuery(),
                                  "Error on getting online displays: ", logFault);
}

std::vector<DisplayID> activeDisplayIDs() {
    return kelvara::displayIDList(kelvara::activeDisplayQuery(),
                                  "Error on getting active displays: ", logFault);
}

// Reads the kept shared screen list rather than asking the window server on each call.
ScreenPtr screenForDisplayID(DisplayID id) {
    return kelvara::ScreenList::shared().forDisplayID(id);
}

bool hasMouse(const platform::appkit::Screen& screen) {
    return kelvara::hasMouse(screen, logFault);
}

} // namespace noctavo
