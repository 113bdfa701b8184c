#include "platform/sim/UnfinishedWork.hpp"

#include <atomic>
#include <memory>

namespace platform::sim {

std::function<void()> UnfinishedWork::begin() {
    {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    auto once = std::make_shared<std::atomic<bool>>(false);
    return [this, once] {
        if (!once->exchange(true)) {
            finishOne();
        }
    };
}

void UnfinishedWork::finishOne() {
    {
        std::lock_guard lock(mutex_);
        --count_;
    }
    finished_.notify_all();
}

void UnfinishedWork::waitUntilDone() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return count_ == 0; });
}

bool UnfinishedWork::done() const {
    std::lock_guard lock(mutex_);
    return count_ == 0;
}

} // namespace platform::sim
