#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform::ui {

// A two-way reference to a value owned elsewhere: a getter and a setter. Copies share the
// same callbacks.
template <class T>
class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Binding() : Binding(constant(T{})) {}
    Binding(Getter get, Setter set)
        : callbacks_(std::make_shared<const Callbacks>(Callbacks{std::move(get), std::move(set)})) {
    }

    // Always reads the value; writes are ignored.
    static Binding constant(T value) {
        return Binding([value] { return value; }, [](const T&) {});
    }

    T get() const { return callbacks_->get(); }
    void set(const T& value) const { callbacks_->set(value); }
    T operator()() const { return get(); }

    // A binding to a part of this binding's value.
    template <class U, class C = T>
    requires std::is_class_v<C> Binding<U> member(U C::*field)
    const {
        const Binding self = *this;
        return Binding<U>([self, field] { return self.get().*field; },
                          [self, field](const U& v) {
                              T whole = self.get();
                              whole.*field = v;
                              self.set(whole);
                          });
    }

    // Whether both bindings share the same callbacks.
    bool sharesCallbacks(const Binding& other) const { return callbacks_ == other.callbacks_; }

private:
    struct Callbacks {
        Getter get;
        Setter set;
    };
    std::shared_ptr<const Callbacks> callbacks_;
};

} // namespace platform::ui
