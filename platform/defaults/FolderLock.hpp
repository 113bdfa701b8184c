#pragma once

#include "platform/runtime/FileDescriptor.hpp"

#include <chrono>
#include <string>

namespace platform::defaults {

// The lock every program's save takes on the folder it saves into, held while the save reads
// the file and writes it again, so that two programs sharing the folder never interleave a
// read and a write. It waits for another program's save until a deadline, then goes on without
// the lock (and says so): a program stopped in the middle of a save must not hang the others,
// at their quit least of all. A load that may move the file aside takes it too.
class FolderLock {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds patience{2000};
    // The moments a test watches (`runtime::StepHook`).
    enum class Step {
        busy,     // another holds the lock: this one waits and tries again; an error number and
                  // the deadline passes then, as though the wait had outlasted it
        givingUp, // its deadline passed in vain; an error number and it waits on
    };

    // When the waits that share it give up: `patience` after it is made. The locks of one save
    // share one, and so do all the saves of the program's end: together they wait no longer
    // than one lock alone may.
    class Deadline {
    public:
        Deadline() : at_(Clock::now() + patience) {}
        bool passed() const { return Clock::now() >= at_; }

    private:
        friend class FolderLock;
        void passNow() { at_ = Clock::now(); }

        Clock::time_point at_;
    };

    FolderLock(const std::string& folder, Deadline& giveUp);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether the lock is held; the lock goes with the object.
    bool held() const { return held_; }

private:
    runtime::FileDescriptor folder_;
    bool held_ = false;
};

} // namespace platform::defaults
