#pragma once

#include "platform/runtime/WorkItem.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::runtime {

// A queue of work items run on real threads: one thread for a serial queue, several for the
// global concurrent queue. Delayed work waits as a timer of the shared main executor and is
// then handed to the queue, so it follows that executor's clock, virtual or real.
class DispatchQueue {
public:
    // The concurrent queue: a thread for each processor core, at least two.
    static DispatchQueue& global();
    DispatchQueue(std::string label, unsigned threads);
    // Runs the items still queued, then joins the threads.
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(WorkItemPtr item);
    void async(WorkItem::Action action) { async(WorkItem::make(std::move(action))); }
    void asyncAt(uint64_t deadlineUptimeNanos, WorkItemPtr item);
    // Runs the action on the queue and blocks until it has run.
    void sync(WorkItem::Action action);
    // No item waits or runs on any queue (delayed work still waiting for its deadline is the
    // main executor's timer, not yet a queue's item). When the last one has run, the shared
    // main executor is nudged, so a run loop that lets virtual time pass only then looks again.
    static bool allIdle();

private:
    void work();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<WorkItemPtr> items_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace platform::runtime
