/*
 * Runs work items on each queue's own threads, which take them from its deque under its mutex. A
 * process-wide counter tracks items queued or running on every queue. Delayed items first wait as
 * the main executor's timers and only then join the queue.
 */
#include "platform/runtime/DispatchQueue.hpp"

#include "platform/runtime/MainExecutor.hpp"

#include <algorithm>
#include <atomic>

namespace platform::runtime {

namespace {

// Items waiting or running on every queue together.
std::atomic<int> busyItems{0};

} // namespace

bool DispatchQueue::allIdle() {
    return busyItems.load() == 0;
}

DispatchQueue& DispatchQueue::global() {
    // Allocated once and never deleted, so no destructor joins its threads at exit.
    // `hardware_concurrency` may return 0, hence the floor of 2.
    static auto* queue =
        new DispatchQueue("global.default", std::max(2u, std::thread::hardware_concurrency()));
    return *queue;
}

DispatchQueue::DispatchQueue(std::string label, unsigned threads) : label_(std::move(label)) {
    for (unsigned i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

void DispatchQueue::async(WorkItemPtr item) {
    // Counted before it is queued, so `allIdle` never sees an item that is queued but not yet
    // counted.
    busyItems.fetch_add(1);
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    ready_.notify_one();
}

void DispatchQueue::asyncAt(uint64_t deadline, WorkItemPtr item) {
    // The item is captured, and goes through `async` on this queue when the executor runs the
    // timer.
    MainExecutor::shared().schedule(deadline, [this, item] { async(item); });
}

void DispatchQueue::sync(WorkItem::Action action) {
    auto item = WorkItem::make(std::move(action));
    async(item);
    item->wait();
}

void DispatchQueue::work() {
    while (true) {
        WorkItemPtr item;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !items_.empty(); });
            // After `stopping_` is set, threads keep taking items and return only once the deque
            // is empty.
            if (items_.empty()) {
                return;
            }
            item = std::move(items_.front());
            items_.pop_front();
        }
        item->perform();
        // `fetch_sub` returns the value before the decrement, so 1 means this was the last busy
        // item on any queue.
        if (busyItems.fetch_sub(1) == 1) {
            MainExecutor::shared().nudge();
        }
    }
}

} // namespace platform::runtime
