/*
 * Turns a display-services result into text for logs: the enumerator's name followed by its number
 * in parentheses.
 */
#include "platform/displays/DisplayTypes.hpp"

namespace platform::displays {

std::string describe(DisplayError error) {
    const char* name = "unknown";
    // A value outside the listed enumerators, such as one cast from 1003, matches no case and
    // keeps the name "unknown", giving "unknown (1003)".
    switch (error) {
    case DisplayError::success:
        name = "success";
        break;
    case DisplayError::failure:
        name = "failure";
        break;
    case DisplayError::illegalArgument:
        name = "illegalArgument";
        break;
    case DisplayError::invalidConnection:
        name = "invalidConnection";
        break;
    case DisplayError::cannotComplete:
        name = "cannotComplete";
        break;
    case DisplayError::notImplemented:
        name = "notImplemented";
        break;
    case DisplayError::rangeCheck:
        name = "rangeCheck";
        break;
    case DisplayError::invalidOperation:
        name = "invalidOperation";
        break;
    case DisplayError::noneAvailable:
        name = "noneAvailable";
        break;
    }
    return std::string(name) + " (" + std::to_string(static_cast<int32_t>(error)) + ")";
}

} // namespace platform::displays
