/*
 * Lists this process's child processes from the Linux /proc per-thread children files, and polls
 * that list until only the kept children remain or a time limit passes.
 */
#include "tests/support/ChildProcesses.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace testsupport {

std::vector<std::string> childProcesses() {
    std::vector<std::string> children;
    std::error_code error;
    // With the error_code overload, a missing /proc yields an empty list instead of throwing.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream list(task.path() / "children");
        // Each thread's children file holds the ids of the children that thread started, separated
        // by spaces.
        for (std::string pid; list >> pid;) {
            children.push_back(pid);
        }
    }
    return children;
}

bool childProcessesEnd(const std::vector<std::string>& kept, std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (true) {
        const auto children = childProcesses();
        const bool onlyKept = std::all_of(children.begin(), children.end(), [&](const auto& pid) {
            return std::find(kept.begin(), kept.end(), pid) != kept.end();
        });
        // Checked before the deadline, so a list that clears exactly at the limit still answers
        // true; otherwise it polls every 10 ms.
        if (onlyKept || std::chrono::steady_clock::now() >= giveUp) {
            return onlyKept;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace testsupport
