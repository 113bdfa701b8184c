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
//
// A call into the system that a test answers in place of the system is such a step too: the
// step is the call with its arguments, and the answer (`Answer`) is nothing, for the system's
// own answer, or the one the call returns instead (`call`).
template <typename Step, typename Answer = int>
class StepHook {
public:
    // What happens at a step: 0 to go on, or an error number that a step able to fail fails with;
    // at a call, nothing or the call's answer.
    using Action = std::function<Answer(Step)>;

    explicit StepHook(Action action) { set(std::make_shared<const Action>(std::move(action))); }
    ~StepHook() { set(nullptr); }
    StepHook(const StepHook&) = delete;
    StepHook& operator=(const StepHook&) = delete;

    // Called by the operation at the step: 0 (nothing) unless a hook is set and answers otherwise.
    static Answer reach(Step step) {
        if (!state().set.load(std::memory_order_acquire)) {
            return Answer{};
        }
        std::shared_ptr<const Action> action;
        {
            const std::lock_guard lock(state().mutex);
            action = state().action;
        }
        return action ? (*action)(step) : Answer{};
    }

    // Makes the call that is the step: the system's (`system`) unless a hook answers in its place.
    // Either answer is the call's one answer, which the caller checks.
    template <typename System>
    static auto call(Step step, System system) {
        auto answer = reach(step);
        return answer ? *answer : system();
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
