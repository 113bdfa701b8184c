/*
 * Finds the user's home, cache and temporary folders from environment variables, falling back to
 * the password database or fixed paths.
 */
#include "platform/files/UserFolders.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform::files {
namespace {

// An unset or relative value (such as "cache") comes back empty, so callers use their fallback.
std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

} // namespace

std::string homeFolder() {
    if (auto home = absoluteVariable("HOME"); !home.empty()) {
        return home;
    }
    const passwd* entry = getpwuid(getuid());
    // With no usable entry the root folder answers.
    return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir) : "/";
}

std::string userCachesFolder() {
    auto caches = absoluteVariable("XDG_CACHE_HOME");
    return caches.empty() ? homeFolder() + "/.cache" : caches;
}

std::string temporaryFolder() {
    auto folder = absoluteVariable("TMPDIR");
    return folder.empty() ? "/tmp" : folder;
}

} // namespace platform::files
