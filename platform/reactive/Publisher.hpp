#pragma once

#include "platform/reactive/Cancellable.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/runtime/Thread.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace platform::reactive {

// A stream of values that never fails. Subscribing hands a sink to the source and returns
// the token that ends the subscription. Operators build new publishers around this one; each
// subscription gets its own operator state.
template <class T>
class Publisher {
public:
    using Output = T;
    using Sink = std::function<void(const T&)>;
    using Subscribe = std::function<AnyCancellable(Sink)>;

    explicit Publisher(Subscribe subscribe) : subscribe_(std::move(subscribe)) {}

    [[nodiscard]] AnyCancellable sink(Sink sink) const { return subscribe_(std::move(sink)); }

    // Delivers to the owner's method only while the owner is alive; never keeps it alive.
    template <class Owner>
    [[nodiscard]] AnyCancellable sink(std::weak_ptr<Owner> owner,
                                      std::function<void(Owner&, const T&)> action) const {
        return sink([owner = std::move(owner), action = std::move(action)](const T& value) {
            if (auto strong = owner.lock()) {
                action(*strong, value);
            }
        });
    }

    template <class F>
    auto map(F transform) const {
        using U = std::decay_t<std::invoke_result_t<F, const T&>>;
        auto upstream = subscribe_;
        return Publisher<U>([upstream, transform](typename Publisher<U>::Sink down) {
            return upstream(
                [transform, down = std::move(down)](const T& v) { down(transform(v)); });
        });
    }

    template <class F>
    Publisher filter(F predicate) const {
        return withState<bool>(false, [predicate](bool&, const T& v) { return predicate(v); });
    }

    template <class Equal = std::equal_to<T>>
    Publisher removeDuplicates(Equal equal = {}) const {
        return withState<std::optional<T>>(std::nullopt,
                                           [equal](std::optional<T>& last, const T& v) {
                                               if (last && equal(*last, v)) {
                                                   return false;
                                               }
                                               last = v;
                                               return true;
                                           });
    }

    Publisher dropFirst(int count = 1) const {
        return withState<int>(count, [](int& left, const T&) {
            if (left > 0) {
                --left;
                return false;
            }
            return true;
        });
    }

    // Delivers on the main thread, always later than the send.
    Publisher receiveOnMain() const {
        auto upstream = subscribe_;
        return Publisher([upstream](Sink down) {
            auto alive = std::make_shared<std::atomic<bool>>(true);
            auto token = std::make_shared<AnyCancellable>(upstream([alive, down](const T& v) {
                runtime::MainExecutor::shared().post([alive, down, v] {
                    if (*alive) {
                        down(v);
                    }
                });
            }));
            return AnyCancellable([alive, token] {
                *alive = false;
                token->cancel();
            });
        });
    }

    // Delivers the latest value once the interval has passed without a newer one, on the
    // main run loop.
    Publisher debounce(std::chrono::nanoseconds interval) const;

    // At most one delivery per interval, carrying the latest value, on the main run loop.
    // The first value after a quiet period is delivered at once (on the next pass of the
    // main run loop, with no delay) rather than at the end of the interval: the user sees the
    // first change without lag and the rate stays bounded all the same.
    Publisher throttle(std::chrono::nanoseconds interval) const;

private:
    // An operator that decides, from per-subscription state, whether a value passes. The
    // state is guarded so sources may send from any thread; the value is passed on outside
    // the lock so a subscriber may send again from inside its delivery.
    template <class State, class Step>
    Publisher withState(State initial, Step step) const {
        auto upstream = subscribe_;
        return Publisher([upstream, initial, step](Sink down) {
            auto state = std::make_shared<std::pair<std::mutex, State>>();
            state->second = initial;
            return upstream([state, step, down = std::move(down)](const T& v) {
                bool pass;
                {
                    std::lock_guard lock(state->first);
                    pass = step(state->second, v);
                }
                if (pass) {
                    down(v);
                }
            });
        });
    }

    Subscribe subscribe_;
};

} // namespace platform::reactive

#include "platform/reactive/TimedOperators.hpp"
