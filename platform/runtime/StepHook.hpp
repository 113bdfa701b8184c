#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace platform::runtime {

// The moments inside an operation of several steps where a test makes something happen (another
// program's save, a write, a signal) or has a step fail as the system could make it fail. Each
// operation names its moments in an enumeration of its own and reaches them as it goes; a test
// sets what happens there for the life of a `StepHook` of that enumeration, one at a time. Any
// thread may reach a step while a hook is set or let go of.
template <typename Step>
class StepHook {
public:
    // What happens at a step: 0 to go on, or an error number that a step able to fail fails with.
    using Action = std::function<int(Step)>;

    explicit StepHook(Action action) { set(std::make_shared<const Action>(std::move(action))); }
    ~StepHook() { set(nullptr); }
    StepHook(const StepHook&) = delete;
    StepHook& operator=(const StepHook&) = delete;

    // Called by the operation at the step: 0 unless a hook is set and answers otherwise.
    static int reach(Step step) {
        if (!state().set.load(std::memory_order_acquire)) {
            return 0;
        }
        std::shared_ptr<const Action> action;
        {
            const std::lock_guard lock(state().mutex);
            action = state().action;
        }
        return action ? (*action)(step) : 0;
    }

private:
    struct State {
        std::atomic<bool> set = false;
        std::mutex mutex;
        std::shared_ptr<const Action> action;
    };
    static State& state() {
        static auto* state = new State; // reached by threads that may outlive static destruction
        return *state;
    }
    static void set(std::shared_ptr<const Action> action) {
        const std::lock_guard lock(state().mutex);
        state().set.store(action != nullptr, std::memory_order_release);
        state().action = std::move(action);
    }
};

} // namespace platform::runtime
