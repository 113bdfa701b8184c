#pragma once

#include <string>

namespace platform::files {

// The user's folders, read from the environment at each call.
// Caches: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
std::string userCachesFolder();
// Temporary files: $TMPDIR when it is an absolute path, else /tmp.
std::string temporaryFolder();
// The home folder: $HOME, else the password database's entry.
std::string homeFolder();

} // namespace platform::files
