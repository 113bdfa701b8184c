#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::defaults {

// Runs a save on a thread of its own once a burst of changes settles: changed() only sets a
// flag, so the thread that makes a change never waits for the disk. The save runs when the
// changes have paused for `quiet`, or `longest` after the first change of a burst that does
// not pause. The thread starts with the first change. Destroying the writer stops the thread
// without a last save: the owner flushes what is pending itself.
class DebouncedWriter {
public:
    using Clock = std::chrono::steady_clock;
    // The moment a test holds the saves at (`runtime::StepHook`): a burst has settled and its
    // save is about to run; an error number and the save does not run, as one that failed.
    enum class Step { saving };

    DebouncedWriter(std::function<void()> save, Clock::duration quiet, Clock::duration longest);
    ~DebouncedWriter();
    DebouncedWriter(const DebouncedWriter&) = delete;
    DebouncedWriter& operator=(const DebouncedWriter&) = delete;

    void changed();

private:
    void run();
    bool settled(Clock::time_point now) const; // caller holds mutex_

    std::function<void()> save_;
    const Clock::duration quiet_;
    const Clock::duration longest_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stopping_ = false;
    Clock::time_point firstChange_;
    Clock::time_point lastChange_;
    std::thread thread_;
};

} // namespace platform::defaults
