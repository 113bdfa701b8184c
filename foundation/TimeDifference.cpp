/*
 * Reads now from the main executor's clock, so a virtual clock shifts every result; differences
 * are seconds as doubles.
 */
#include "foundation/TimeDifference.hpp"

#include "platform/runtime/MainExecutor.hpp"

namespace kelvara {

Date dateNow() {
    return Date(
        std::chrono::nanoseconds(platform::runtime::MainExecutor::shared().clock().wallNanos()));
}

double timeSince(Date moment) {
    return std::chrono::duration<double>(dateNow() - moment).count();
}

double timeUntil(Date moment) {
    return -timeSince(moment);
}

} // namespace kelvara
