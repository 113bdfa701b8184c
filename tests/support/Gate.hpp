#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

// Opened once by one thread; another waits for it, at most long enough for a test to fail
// rather than hang when it is never opened, and learns whether it was.
class Gate {
public:
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    bool pass() {
        std::unique_lock lock(mutex_);
        return opened_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

} // namespace testsupport
