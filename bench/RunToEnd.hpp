#pragma once

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

namespace bench {

// Runs the program (its path first, then its arguments) and waits for its end: a floor that
// another program sets, such as cp.
inline void runToEnd(std::vector<const char*> argv) {
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv.data()), nullptr) ==
        0) {
        waitpid(pid, nullptr, 0);
    }
}

} // namespace bench
