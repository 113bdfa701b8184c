/*
 * Turns millisecond delays into deadlines on the main executor's clock and hands actions either to
 * the main executor or to the global queue. Deferred actions are wrapped in work items that the
 * caller can wait on or cancel. Every delayed entry point goes through deadlineAfter first, so a
 * delay out of range stops the process before anything is scheduled.
 */
#include "foundation/Dispatch.hpp"

#include "platform/runtime/DispatchQueue.hpp"
#include "platform/runtime/Precondition.hpp"

namespace kelvara {

uint64_t deadlineAfter(int64_t ms) {
    int64_t nanos = 0;
    // The product must fit in int64_t, and a negative product means a negative delay:
    // 9,223,372,036,855 ms overflows, and -1 ms gives -1,000,000 ns; both fail.
    if (__builtin_mul_overflow(ms, int64_t{1'000'000}, &nanos) || nanos < 0) {
        platform::preconditionFailure("delay out of range: " + std::to_string(ms) + " ms");
    }
    uint64_t deadline = 0;
    const uint64_t now = platform::runtime::MainExecutor::shared().now();
    // The clock reading is unsigned nanoseconds, so the sum must not wrap past its top.
    if (__builtin_add_overflow(now, static_cast<uint64_t>(nanos), &deadline)) {
        platform::preconditionFailure("deadline out of range: " + std::to_string(ms) + " ms");
    }
    return deadline;
}

void mainAsync(Action action) {
    // On the main thread the action runs before mainAsync returns, so its effects are visible to
    // the caller at once.
    if (platform::runtime::isMainThread()) {
        action();
    } else {
        platform::runtime::MainExecutor::shared().post(std::move(action));
    }
}

WorkItemPtr mainAsyncAfter(int64_t ms, Action action) {
    const uint64_t deadline = deadlineAfter(ms);
    auto item = WorkItem::make(std::move(action));
    // The closure holds its own reference to the item, so the item lives until the deadline even
    // when the caller drops the returned pointer.
    platform::runtime::MainExecutor::shared().schedule(deadline, [item] { item->perform(); });
    return item;
}

void mainActor(Action action) {
    platform::runtime::MainExecutor::shared().post(std::move(action));
}

WorkItemPtr asyncNow(Action action) {
    auto item = WorkItem::make(std::move(action));
    platform::runtime::DispatchQueue::global().async(item);
    return item;
}

WorkItemPtr asyncAfter(int64_t ms, Action action) {
    const uint64_t deadline = deadlineAfter(ms);
    auto item = WorkItem::make(std::move(action));
    platform::runtime::DispatchQueue::global().asyncAt(deadline, item);
    return item;
}

bool waitOrCancel(const WorkItemPtr& item, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeoutSeconds));
    // A timeout of zero or less gives a deadline already past.
    if (item->wait(deadline)) {
        return false;
    }
    item->cancel();
    return true;
}

} // namespace kelvara
