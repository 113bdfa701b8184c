#pragma once

#include "platform/ui/Binding.hpp"

#include <memory>

namespace platform::ui {

class Node;

// The storage behind one state value of a view; kept by the node.
struct StateBoxBase {
    Node* node = nullptr; // cleared when the node goes away
    virtual ~StateBoxBase() = default;
};
template <class T>
struct StateBox final : StateBoxBase {
    explicit StateBox(T v, Node* owner) : value(std::move(v)) { node = owner; }
    T value;
};

void markNodeDirty(Node* node);

// A view's own state: reads the stored value; writing it re-evaluates the view that owns
// it. The stored value is the one given when the view first appeared; later initial
// values are ignored.
template <class T>
class State {
public:
    explicit State(std::shared_ptr<StateBox<T>> box) : box_(std::move(box)) {}

    const T& get() const { return box_->value; }
    const T& operator*() const { return box_->value; }
    const T* operator->() const { return &box_->value; }
    operator const T&() const { return box_->value; }

    void set(T value) const {
        box_->value = std::move(value);
        markNodeDirty(box_->node);
    }
    const State& operator=(T value) const {
        set(std::move(value));
        return *this;
    }
    Binding<T> binding() const {
        auto box = box_;
        return Binding<T>([box] { return box->value; },
                          [box](const T& v) {
                              box->value = v;
                              markNodeDirty(box->node);
                          });
    }

private:
    std::shared_ptr<StateBox<T>> box_;
};

} // namespace platform::ui
