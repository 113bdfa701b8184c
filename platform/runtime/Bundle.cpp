/*
 * Keeps the main bundle identifier in one process-wide optional behind a mutex, so threads can set
 * and read it; it stays empty until set.
 */
#include "platform/runtime/Bundle.hpp"

#include <mutex>

namespace platform::runtime {

namespace {
std::mutex mutex;
std::optional<std::string> identifier;
} // namespace

std::optional<std::string> mainBundleIdentifier() {
    std::lock_guard lock(mutex);
    return identifier;
}

void setMainBundleIdentifier(std::string value) {
    std::lock_guard lock(mutex);
    identifier = std::move(value);
}

} // namespace platform::runtime
