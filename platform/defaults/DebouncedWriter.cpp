#include "platform/defaults/DebouncedWriter.hpp"

#include "platform/runtime/StepHook.hpp"

namespace platform::defaults {

DebouncedWriter::DebouncedWriter(std::function<void()> save, Clock::duration quiet,
                                 Clock::duration longest)
    : save_(std::move(save)), quiet_(quiet), longest_(longest) {}

DebouncedWriter::~DebouncedWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DebouncedWriter::changed() {
    bool wasPending = false;
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        wasPending = pending_;
        if (!pending_) {
            firstChange_ = now;
        }
        pending_ = true;
        lastChange_ = now;
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    // A writer already waiting for a burst to settle wakes at its deadline and waits on for
    // the later one: waking it on every change (every key press) costs a system call each.
    if (!wasPending) {
        wake_.notify_one();
    }
}

bool DebouncedWriter::settled(Clock::time_point now) const {
    return now - lastChange_ >= quiet_ || now - firstChange_ >= longest_;
}

void DebouncedWriter::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!pending_) {
            wake_.wait(lock);
            continue;
        }
        if (!settled(Clock::now())) {
            wake_.wait_until(lock, std::min(lastChange_ + quiet_, firstChange_ + longest_));
            continue;
        }
        pending_ = false;
        lock.unlock();
        if (runtime::StepHook<Step>::reach(Step::saving) == 0) {
            save_();
        }
        lock.lock();
    }
}

} // namespace platform::defaults
