/*
 * Prints a failed precondition to standard error, flushed before the abort ends the process.
 */
#include "platform/runtime/Precondition.hpp"

#include <cstdio>
#include <cstdlib>

namespace platform {

void preconditionFailure(std::string_view message) {
    std::fprintf(stderr, "Precondition failed: %.*s\n", static_cast<int>(message.size()),
                 message.data());
    std::fflush(stderr);
    std::abort();
}

} // namespace platform
