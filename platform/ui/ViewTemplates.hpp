/*
 * Implements the templates behind View: a value with a body(Context&) becomes a ComposedView, and
 * onChange, animation, preference and onPreferenceChange wrap a view in a modifier. Each modifier
 * keeps its content as its one child and lays out like it. The value-driven modifiers keep the
 * previous value in the node's data and compare it with == on the next update. OnChange queues its
 * action through the updater, the value animation swaps the updater's transaction while its
 * content is reconciled, and the preference modifiers act when preferences are gathered.
 */
#pragma once

// The definitions of View's templates (View.hpp and Context.hpp bring them).

#include "platform/ui/Context.hpp"
#include "platform/ui/Modifier.hpp"
#include "platform/ui/Preference.hpp"
#include "platform/ui/ViewDeclarations.hpp"

#include <concepts>
#include <typeindex>

namespace platform::ui {

// Evaluates a body into the node's one child; tracks which objects it observed.
void evaluateBody(Node& node, Updater& updater, const std::function<View(Context&)>& body);

template <class V>
class ComposedView final : public ViewImpl {
public:
    explicit ComposedView(V value) : value_(std::move(value)) {}
    const V& value() const { return value_; }
    // It takes its body's size and place; the body is updated as its child.
    bool laysOutLike(const ViewImpl&) const override { return true; }

    // A value type without == never compares equal, not even to an identical copy.
    bool equals(const ViewImpl& other) const override {
        if constexpr (std::equality_comparable<V>) {
            return value_ == static_cast<const ComposedView&>(other).value_;
        } else {
            return false;
        }
    }
    // The body runs again on each update; the lambda captures this and is used only during the
    // call.
    void update(Node& node, Updater& updater) const override {
        evaluateBody(node, updater,
                     [this](Context& context) { return View(value_.body(context)); });
    }

private:
    V value_;
};

// Chosen for any type whose body(Context&) yields something convertible to View; the value is
// moved into a shared, immutable ComposedView.
template <class V>
requires requires(const V& v, Context& c) {
    { v.body(c) } -> std::convertible_to<View>;
}
View::View(V value) : impl_(std::make_shared<const ComposedView<V>>(std::move(value))) {}

template <class T>
View View::environmentObject(std::shared_ptr<T> object) const {
    // Stored under the static type T, so a reader must ask for T itself, not a base class, to find
    // it.
    return environment([object](EnvironmentValues& values) {
        values.objects[std::type_index(typeid(T))] = object;
    });
}

template <class T>
class OnChangeModifier final : public UpdateHookModifier {
public:
    OnChangeModifier(View content, T value, std::function<void(const T&)> action)
        : UpdateHookModifier(std::move(content)), value_(std::move(value)),
          action_(std::move(action)) {}
    bool laysOutLike(const ViewImpl&) const override { return true; }

protected:
    void beforeContent(Node& node, Updater& updater) const override {
        // On the first update there is no previous value (or data holds another type) and no
        // action runs; 1 then 2 queues action(2), 2 then 2 queues nothing.
        const T* previous = std::any_cast<T>(&node.data);
        if (previous && !(*previous == value_)) {
            // Copies are captured so the queued action refers neither to this modifier nor to the
            // node.
            auto action = action_;
            T value = value_;
            updater.queueAppear([action, value] { action(value); });
        }
        // Stored on every update, so the next one compares against this value.
        node.data = value_;
    }

private:
    T value_;
    std::function<void(const T&)> action_;
};

template <class T>
View View::onChange(T value, std::function<void(const T&)> action) const {
    return View(
        std::make_shared<const OnChangeModifier<T>>(*this, std::move(value), std::move(action)));
}

// Applies its animation to the changes of its content while `value` differs from the value
// of the previous update.
template <class T>
class ValueAnimationModifier final : public ModifierImpl {
public:
    ValueAnimationModifier(View content, std::optional<Animation> animation, T value)
        : ModifierImpl(std::move(content)), animation_(std::move(animation)),
          value_(std::move(value)) {}
    // It lays out as its content does, whatever its value.
    bool laysOutLike(const ViewImpl&) const override { return true; }

    void update(Node& node, Updater& updater) const override {
        // As with onChange, the first update counts as unchanged; 3 then 3 updates the content
        // under the current transaction, 3 then 4 under animation_.
        const T* previous = std::any_cast<T>(&node.data);
        const bool changed = previous && !(*previous == value_);
        // Recorded before the content is reconciled, whichever branch follows.
        node.data = value_;
        if (!changed) {
            ModifierImpl::update(node, updater);
            return;
        }
        // The saved transaction is restored after the content, so the animation covers only this
        // subtree and not what the updater reaches afterwards.
        const Transaction saved = updater.transaction;
        updater.transaction.animation = animation_;
        // The node keeps the transaction its change was made under.
        node.updateTransaction = updater.transaction;
        ModifierImpl::update(node, updater);
        updater.transaction = saved;
    }

private:
    std::optional<Animation> animation_;
    T value_;
};

template <class T>
View View::animation(std::optional<Animation> animation, T value) const {
    return View(std::make_shared<const ValueAnimationModifier<T>>(*this, std::move(animation),
                                                                  std::move(value)));
}

template <class Key>
class PreferenceModifier final : public ModifierImpl {
public:
    PreferenceModifier(View content, typename Key::Value value)
        : ModifierImpl(std::move(content)), value_(std::move(value)) {}
    bool laysOutLike(const ViewImpl&) const override { return true; }
    // Assigned, so any value this node already held for the key is replaced.
    void preferencesGathered(Node& node) const override {
        node.preferences[std::type_index(typeid(Key))] =
            PreferenceValue{std::any(value_), &preferenceOps<Key>()};
    }

private:
    typename Key::Value value_;
};

template <class Key>
View View::preference(typename Key::Value value) const {
    return View(std::make_shared<const PreferenceModifier<Key>>(*this, std::move(value)));
}

// Calls the action when the key's value gathered below differs from the last one seen
// (and once with the first value).
void notePreferenceChange(Node& node, std::type_index key, const PreferenceOps& ops,
                          std::function<void(const std::any&)> action);

template <class Key>
class PreferenceChangeModifier final : public ModifierImpl {
public:
    using Action = std::function<void(const typename Key::Value&)>;
    PreferenceChangeModifier(View content, Action action)
        : ModifierImpl(std::move(content)), action_(std::move(action)) {}
    bool laysOutLike(const ViewImpl&) const override { return true; }
    // The action is copied into a wrapper that casts the stored any back to Key::Value, so the
    // queued call does not refer to this modifier.
    void preferencesGathered(Node& node) const override {
        auto action = action_;
        notePreferenceChange(node, std::type_index(typeid(Key)), preferenceOps<Key>(),
                             [action](const std::any& value) {
                                 action(std::any_cast<const typename Key::Value&>(value));
                             });
    }

private:
    Action action_;
};

template <class Key>
View View::onPreferenceChange(std::function<void(const typename Key::Value&)> action) const {
    return View(std::make_shared<const PreferenceChangeModifier<Key>>(*this, std::move(action)));
}

} // namespace platform::ui
