#pragma once

#include <mutex>
#include <set>
#include <string>

namespace platform::files {

// The sandbox's list of locations outside the container that this process may reach: a
// location is granted when the user chose it in an open panel or a bookmark of it resolved.
// Access to a granted location (or anything inside it) must be started before use and
// stopped after. Safe from any thread.
class SandboxGrants {
public:
    static SandboxGrants& shared();

    void grant(const std::string& path);
    // True when the path is granted (itself or a folder holding it); counts the open access.
    bool startAccessing(const std::string& path);
    void stopAccessing(const std::string& path);
    // Accesses started and not yet stopped.
    int openAccesses() const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> granted_;
    int open_ = 0;
};

} // namespace platform::files
