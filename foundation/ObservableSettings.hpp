#pragma once

#include "platform/defaults/Key.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/reactive/Published.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelvara {

// Two conversions between a stored type A and a property type B; without `from` a binding
// only reads the store.
template <class A, class B>
struct SettingTransformer {
    std::function<B(const A&)> to;
    std::function<A(const B&)> from;
};

// An object whose published properties are bound to settings keys in both directions.
// `apply` is false while a change coming from the store is being set, so it is not written
// back.
class ObservableSettings {
public:
    virtual ~ObservableSettings() = default;
    virtual void initObservers() = 0;

    // Runs the action with `apply` false; `apply` is true afterwards whatever it was.
    template <class F>
    void withoutApply(F&& action) {
        apply = false;
        action();
        apply = true;
    }

    platform::reactive::CancellableSet observers;
    bool apply = true;
};

namespace detail {
template <class T>
platform::reactive::Publisher<T> onMainRunLoop(platform::reactive::Publisher<T> publisher,
                                               std::optional<std::chrono::nanoseconds> interval) {
    return interval ? publisher.debounce(*interval) : publisher.receiveOnMain();
}
} // namespace detail

// Binds the key to the object's published property through the transformer. Store changes
// set the property (with `apply` false); with `usePublisher`, the property's own changes
// (made while `apply` is true) are written to the store. Both directions run on the main run
// loop, debounced by the interval when one is given.
template <class Self, class A, class B>
void bind(const std::shared_ptr<Self>& self, const platform::defaults::Key<A>& key,
          platform::reactive::Published<B> Self::*property, bool usePublisher,
          std::optional<std::chrono::nanoseconds> interval, SettingTransformer<A, B> transformer) {
    namespace defaults = platform::defaults;
    std::weak_ptr<Self> weak = self;
    self->observers.insert(
        detail::onMainRunLoop(defaults::Defaults::publisher(key, true), interval)
            .sink([weak, property, to = transformer.to](const defaults::KeyChange<A>& change) {
                if (auto object = weak.lock()) {
                    object->withoutApply(
                        [&] { (object.get()->*property).set(to(change.newValue)); });
                }
            }));
    if (!usePublisher || !transformer.from) {
        return;
    }
    // `apply` is read when the property announces a value, not when the value arrives on the
    // run loop: by then `apply` is on again, and a value that came from the store would be
    // written back, crossing a newer change and feeding the two directions forever. The
    // property's current value at binding time is skipped for the same reason: the store's
    // value is the one that holds.
    auto fromUser = [weak](const B&) {
        auto object = weak.lock();
        return object && object->apply;
    };
    auto changes = (self.get()->*property).publisher().dropFirst().filter(fromUser);
    self->observers.insert(detail::onMainRunLoop(changes, interval)
                               .sink([weak, key, from = transformer.from](const B& value) {
                                   if (weak.lock()) {
                                       defaults::Defaults::set(key, from(value));
                                   }
                               }));
}

template <class Self, class T>
void bind(const std::shared_ptr<Self>& self, const platform::defaults::Key<T>& key,
          platform::reactive::Published<T> Self::*property, bool usePublisher,
          std::optional<std::chrono::nanoseconds> interval = std::nullopt) {
    auto identity = [](const T& v) { return v; };
    bind(self, key, property, usePublisher, interval, SettingTransformer<T, T>{identity, identity});
}

} // namespace kelvara
