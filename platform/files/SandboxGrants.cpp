/*
 * Holds the process-wide set of granted paths and a count of open accesses behind one mutex.
 * startAccessing succeeds when the path is a granted entry or lies below one, and counts it;
 * stopAccessing lowers the count, never below zero.
 */
#include "platform/files/SandboxGrants.hpp"

namespace platform::files {
namespace {

// Matches on whole components: with folder "/a/b", "/a/b/c" is within and "/a/bc" is not; a folder
// ending in "/" matches by prefix alone.
bool isWithin(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            (folder.back() == '/' || path[folder.size()] == '/'));
}

} // namespace

SandboxGrants& SandboxGrants::shared() {
    // Never deleted, so it stays usable during program exit.
    static auto* grants = new SandboxGrants;
    return *grants;
}

void SandboxGrants::grant(const std::string& path) {
    std::lock_guard lock(mutex_);
    granted_.insert(path);
}

bool SandboxGrants::startAccessing(const std::string& path) {
    std::lock_guard lock(mutex_);
    for (const auto& folder : granted_) {
        if (isWithin(path, folder)) {
            ++open_;
            return true;
        }
    }
    return false;
}

void SandboxGrants::stopAccessing(const std::string& path) {
    std::lock_guard lock(mutex_);
    (void)path;
    if (open_ > 0) {
        --open_;
    }
}

int SandboxGrants::openAccesses() const {
    std::lock_guard lock(mutex_);
    return open_;
}

} // namespace platform::files
