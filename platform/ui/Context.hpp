#pragma once

#include "platform/reactive/ObservableObject.hpp"
#include "platform/runtime/Precondition.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/State.hpp"

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace platform::ui {

class Updater;

// What a body may ask while it is evaluated: its state, its environment, and the objects it
// observes. Ask for state in the same order at every evaluation.
class Context {
public:
    Context(Node& node, Updater& updater) : node_(node), updater_(updater) {}

    // The view's state; `initial` is used only the first time.
    template <class T>
    State<T> state(T initial) {
        auto& slots = node_.slots;
        const size_t index = node_.slotCursor++;
        if (index >= slots.size()) {
            auto box = std::make_shared<StateBox<T>>(std::move(initial), &node_);
            slots.push_back(box);
            return State<T>(box);
        }
        return State<T>(std::static_pointer_cast<StateBox<T>>(slots[index]));
    }

    const EnvironmentValues& environment() const { return node_.environment(); }
    bool isEnabled() const { return environment().isEnabled; }
    ColorScheme colorScheme() const { return environment().colorScheme(); }

    // Re-evaluates this view whenever the object announces a change.
    template <class T>
    std::shared_ptr<T> observe(std::shared_ptr<T> object) {
        observeObject(std::static_pointer_cast<const reactive::ObservableObject>(object));
        return object;
    }

    // The environment object of this type, observed; stops the process when no view above
    // supplied one.
    template <class T>
    std::shared_ptr<T> environmentObject() {
        auto object = findEnvironmentObject<T>();
        precondition(object != nullptr, std::string("No environment object of type ") +
                                            typeid(T).name() +
                                            " found; a view above must supply it");
        return observe(object);
    }
    template <class T>
    std::shared_ptr<T> findEnvironmentObject() const {
        const auto& objects = environment().objects;
        auto it = objects.find(std::type_index(typeid(T)));
        return it == objects.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

    Node& node() const { return node_; }
    Updater& updater() const { return updater_; }

private:
    void observeObject(std::shared_ptr<const reactive::ObservableObject> object);

    Node& node_;
    Updater& updater_;
};

} // namespace platform::ui

#include "platform/ui/ViewTemplates.hpp"
