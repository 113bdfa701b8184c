#pragma once

#include "platform/reactive/ObservableObject.hpp"
#include "platform/reactive/Subject.hpp"

namespace platform::reactive {

// A published property. Every assignment, also of an equal value, is announced to the
// subscribers before the value is stored (so a subscriber still reads the old value from the
// field); a new subscriber receives the current value at once. The owner's change handler,
// if any, is explicit code in the owner that runs after the assignment.
template <class T>
class Published {
public:
    explicit Published(T initial, const ObservableObject* owner = nullptr)
        : value_(std::move(initial)), owner_(owner) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    operator const T&() const { return value_; }

    void set(T value) {
        if (owner_) {
            owner_->sendObjectWillChange();
        }
        subscribers_.send(value);
        value_ = std::move(value);
    }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    // The `$property` publisher: the current value first, then every assignment.
    Publisher<T> publisher() const {
        const Published* self = this;
        auto subscribers = subscribers_;
        return Publisher<T>([self, subscribers](typename Publisher<T>::Sink sink) mutable {
            sink(self->value_);
            return subscribers.add(std::move(sink));
        });
    }

private:
    T value_;
    const ObservableObject* owner_;
    SubscriberList<T> subscribers_;
};

} // namespace platform::reactive
