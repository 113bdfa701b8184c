#pragma once

#include <exception>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <thread>

namespace kelvara::testing {

// Runs the body on a thread of its own that sees a fresh tmpfs at the folder, in a mount
// namespace of that thread alone: neither the rest of the process nor the machine sees the
// mount, and it goes with the thread. False, without running the body, where the thread may
// not mount (a user without the privilege). What the body throws is thrown here.
inline bool withTmpfsAt(const std::string& folder, const std::function<void()>& body) {
    bool mounted = false;
    std::exception_ptr thrown;
    std::thread thread([&] {
        // The new namespace takes the thread's file-system attributes (its umask too) with it;
        // its mounts are made private so that nothing propagates back.
        mounted = unshare(CLONE_NEWNS) == 0 &&
                  mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  mount("tmpfs", folder.c_str(), "tmpfs", 0, "mode=1777") == 0;
        try {
            if (mounted) {
                body();
            }
        } catch (...) {
            thrown = std::current_exception();
        }
    });
    thread.join();
    if (thrown) {
        std::rethrow_exception(thrown);
    }
    return mounted;
}

} // namespace kelvara::testing
