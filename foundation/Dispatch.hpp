#pragma once

#include "platform/reactive/Cancellable.hpp"
#include "platform/reactive/Subject.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/runtime/Thread.hpp"
#include "platform/runtime/WorkItem.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <type_traits>

namespace kelvara {

using Action = std::function<void()>;
using WorkItem = platform::runtime::WorkItem;
using WorkItemPtr = platform::runtime::WorkItemPtr;

// Runs the action on the main thread: at once when already there, else asynchronously.
void mainAsync(Action action);

// Runs the action on the main thread and returns its value; inline when already there.
template <class F>
auto mainThread(F&& action) -> std::invoke_result_t<F> {
    using T = std::invoke_result_t<F>;
    if (platform::runtime::isMainThread()) {
        return action();
    }
    std::packaged_task<T()> task(std::forward<F>(action));
    auto result = task.get_future();
    platform::runtime::MainExecutor::shared().post([&task] { task(); });
    return result.get();
}

// The uptime deadline `ms` milliseconds from now. A delay below 0 or above
// 9,223,372,036,854 ms, or a deadline beyond the clock's range, stops the process.
uint64_t deadlineAfter(int64_t ms);

// Runs the action on the main queue after a whole number of milliseconds, never inline.
// A delay below 0 or above 9,223,372,036,854 ms stops the process.
WorkItemPtr mainAsyncAfter(int64_t ms, Action action);

// Runs the action as a task on the main actor: always on the main thread, always later than
// the call. It shares the main queue's FIFO, so actions started in order run in that order.
void mainActor(Action action);

// Submits the action to the global queue and returns its work item.
WorkItemPtr asyncNow(Action action);

// Like mainAsyncAfter, on the global queue.
WorkItemPtr asyncAfter(int64_t ms, Action action);

// Waits for the item to finish within the timeout; when it does not, cancels it and returns
// true.
bool waitOrCancel(const WorkItemPtr& item, double timeoutSeconds);

// A value channel whose deliveries go straight to the callback (no interval), or are
// debounced or throttled on the main run loop. The subscription's token goes into the set.
template <class T>
platform::reactive::PassthroughSubject<T>
debouncer(platform::reactive::CancellableSet& observers, bool throttle,
          std::optional<std::chrono::nanoseconds> interval,
          std::function<void(const T&)> callback) {
    platform::reactive::PassthroughSubject<T> channel;
    auto publisher = channel.publisher();
    if (interval) {
        publisher = throttle ? publisher.throttle(*interval) : publisher.debounce(*interval);
    }
    observers.insert(publisher.sink(std::move(callback)));
    return channel;
}

} // namespace kelvara
