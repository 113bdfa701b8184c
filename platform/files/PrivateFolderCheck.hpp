#pragma once

#include <optional>
#include <string>

namespace platform::files {

// Makes the folder, private to this user, when nothing is at the path (its parents as well),
// and tells whether it may hold this user's private files: a folder in its own place (not a
// link to one), owned by this user and writable by no one else. Nothing when it may; else why
// not.
std::optional<std::string> checkPrivateFolder(const std::string& path);

} // namespace platform::files
