#pragma once

// Debounce and throttle on the main run loop; included at the end of Publisher.hpp.

#include "platform/reactive/Publisher.hpp"

namespace platform::reactive {

namespace detail {

// What a timed operator keeps per subscription. `alive` turns false when the subscription
// ends, so a timer already scheduled delivers nothing.
template <class T>
struct TimedState {
    std::mutex mutex;
    std::optional<T> pending;
    std::optional<runtime::MainExecutor::TimerId> timer;
    std::optional<uint64_t> lastDelivery;
    bool alive = true;
};

template <class T, class OnValue>
AnyCancellable subscribeTimed(const typename Publisher<T>::Subscribe& upstream,
                              typename Publisher<T>::Sink down, OnValue onValue) {
    auto state = std::make_shared<TimedState<T>>();
    auto token = std::make_shared<AnyCancellable>(
        upstream([state, down, onValue](const T& v) { onValue(state, down, v); }));
    return AnyCancellable([state, token] {
        {
            std::lock_guard lock(state->mutex);
            state->alive = false;
            if (state->timer) {
                runtime::MainExecutor::shared().cancelTimer(*state->timer);
            }
        }
        token->cancel();
    });
}

// Runs on the main thread when a timed operator's timer fires.
template <class T>
void deliverPending(const std::shared_ptr<TimedState<T>>& state,
                    const typename Publisher<T>::Sink& down) {
    std::optional<T> value;
    {
        std::lock_guard lock(state->mutex);
        state->timer.reset();
        if (!state->alive || !state->pending) {
            return;
        }
        value = std::move(state->pending);
        state->pending.reset();
        state->lastDelivery = runtime::MainExecutor::shared().now();
    }
    down(*value);
}

} // namespace detail

template <class T>
Publisher<T> Publisher<T>::debounce(std::chrono::nanoseconds interval) const {
    auto upstream = subscribe_;
    return Publisher([upstream, interval](Sink down) {
        return detail::subscribeTimed<T>(
            upstream, std::move(down), [interval](auto state, const Sink& down, const T& v) {
                auto& executor = runtime::MainExecutor::shared();
                std::lock_guard lock(state->mutex);
                state->pending = v;
                const uint64_t due = executor.now() + static_cast<uint64_t>(interval.count());
                // A value within the interval moves the pending delivery (each key press).
                if (state->timer) {
                    if (auto moved = executor.reschedule(*state->timer, due)) {
                        state->timer = moved;
                        return;
                    }
                }
                state->timer = executor.schedule(
                    due, [state, down] { detail::deliverPending<T>(state, down); });
            });
    });
}

template <class T>
Publisher<T> Publisher<T>::throttle(std::chrono::nanoseconds interval) const {
    auto upstream = subscribe_;
    const auto span = static_cast<uint64_t>(interval.count());
    return Publisher([upstream, span](Sink down) {
        return detail::subscribeTimed<T>(
            upstream, std::move(down), [span](auto state, const Sink& down, const T& v) {
                auto& executor = runtime::MainExecutor::shared();
                std::lock_guard lock(state->mutex);
                state->pending = v;
                if (state->timer) {
                    return; // the value waits for the end of the running interval
                }
                const uint64_t now = executor.now();
                const bool quiet = !state->lastDelivery || now - *state->lastDelivery >= span;
                const uint64_t due = quiet ? now : *state->lastDelivery + span;
                state->timer = executor.schedule(
                    due, [state, down] { detail::deliverPending<T>(state, down); });
            });
    });
}

} // namespace platform::reactive
