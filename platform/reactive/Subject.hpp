/*
 * Two subjects built on SubscriberList. PassthroughSubject forwards each send to the subscribers
 * present at that moment. CurrentValueSubject also keeps the last value under a mutex and hands it
 * to each new subscriber before adding that subscriber.
 */
#pragma once

#include "platform/reactive/Publisher.hpp"
#include "platform/reactive/SubscriberList.hpp"

namespace platform::reactive {

// Sends each value to the subscribers present at the time; any thread may send.
template <class T>
class PassthroughSubject {
public:
    void send(const T& value) const { subscribers_.send(value); }
    Publisher<T> publisher() const {
        // A copy of the list shares its state, so subscribers added through the publisher receive
        // this subject's sends.
        auto subscribers = subscribers_;
        return Publisher<T>([subscribers](typename Publisher<T>::Sink sink) mutable {
            return subscribers.add(std::move(sink));
        });
    }
    size_t subscriberCount() const { return subscribers_.size(); }

private:
    SubscriberList<T> subscribers_;
};

// A value with a subject: a new subscriber receives the current value at once.
template <class T>
class CurrentValueSubject {
public:
    // The state is shared, so publishers made from this subject keep working after the subject is
    // copied or destroyed.
    explicit CurrentValueSubject(T initial) : state_(std::make_shared<State>(std::move(initial))) {}

    T value() const {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }
    void send(const T& value) const {
        {
            std::lock_guard lock(state_->mutex);
            // The value is stored before subscribers run, so value() already returns it inside a
            // delivery; the lock is released first so a subscriber may send again.
            state_->value = value;
        }
        state_->subscribers.send(value);
    }
    Publisher<T> publisher() const {
        auto state = state_;
        return Publisher<T>([state](typename Publisher<T>::Sink sink) {
            // The current value is copied under the lock and handed to the sink outside it.
            T current = [&] {
                std::lock_guard lock(state->mutex);
                return state->value;
            }();
            sink(current);
            return state->subscribers.add(std::move(sink));
        });
    }

private:
    struct State {
        explicit State(T v) : value(std::move(v)) {}
        std::mutex mutex;
        T value;
        SubscriberList<T> subscribers;
    };
    std::shared_ptr<State> state_;
};

} // namespace platform::reactive
