#pragma once

#include "platform/ui/Animation.hpp"

#include <functional>
#include <optional>

namespace platform::ui {

// The context of one state change: the animation, if any, with which views show it.
struct Transaction {
    std::optional<Animation> animation;
    bool disablesAnimations = false;

    bool isAnimated() const { return animation.has_value() && !disablesAnimations; }

    // The transaction of the state change being made now (none outside withAnimation).
    static const Transaction& current();
};

// Runs the changes with the animation as the current transaction.
void withAnimation(std::optional<Animation> animation, const std::function<void()>& changes);
void withTransaction(const Transaction& transaction, const std::function<void()>& changes);
inline void withAnimation(const std::function<void()>& changes) {
    withAnimation(Animation::defaultAnimation(), changes);
}

// For functional tests: while on, every animation completes at once (views show their final
// values immediately, removals and completions happen without waiting).
void setAnimationsCompleteImmediately(bool immediately);
bool animationsCompleteImmediately();

} // namespace platform::ui
