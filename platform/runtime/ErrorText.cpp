/*
 * Formats an error number as its generic-category message followed by the number in parentheses.
 */
#include "platform/runtime/ErrorText.hpp"

#include <system_error>

namespace platform::runtime {

std::string errorText(int error) {
    return std::generic_category().message(error) + " (" + std::to_string(error) + ")";
}

} // namespace platform::runtime
