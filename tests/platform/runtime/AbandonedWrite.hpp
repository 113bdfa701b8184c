#pragma once

#include "platform/runtime/ReplacingFile.hpp"

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::runtime::testing {

inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// What a replacing write of `name` leaves in the folder when its process dies in the middle
// of it: a child process begins the write and ends without finishing it. Returns the name of
// the file left behind (empty when the child could not leave one).
inline std::string abandonedWrite(const std::filesystem::path& folder, const std::string& name) {
    const auto before = namesIn(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        auto file = ReplacingFile::create(dir, name);
        if (file && file->write("the first half of")) {
            ::_exit(0); // no destructor runs: the file stays as a crash leaves it
        }
        ::_exit(1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0) {
        return {};
    }
    for (const auto& entry : namesIn(folder)) {
        if (before.count(entry) == 0) {
            return entry;
        }
    }
    return {};
}

} // namespace platform::runtime::testing
