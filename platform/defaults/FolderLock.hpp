#pragma once

#include "platform/runtime/FileDescriptor.hpp"

#include <chrono>
#include <string>

namespace platform::defaults {

// The lock every program's save takes on the folder it saves into, held while the save reads
// the file and writes it again, so that two programs sharing the folder never interleave a
// read and a write. It waits for another program's save at most `patience`, then goes on
// without the lock (and says so): a program stopped in the middle of a save must not hang the
// others, at their quit least of all. A load that may move the file aside takes it too.
class FolderLock {
public:
    static constexpr std::chrono::milliseconds patience{2000};
    // The moments a test watches (`runtime::StepHook`).
    enum class Step {
        busy,     // another holds the lock: this one waits and tries again
        givingUp, // it waited `patience` in vain; an error number and it waits on
    };

    explicit FolderLock(const std::string& folder);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether the lock is held; the lock goes with the object.
    bool held() const { return held_; }

private:
    runtime::FileDescriptor folder_;
    bool held_ = false;
};

} // namespace platform::defaults
