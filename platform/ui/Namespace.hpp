#pragma once

#include "platform/ui/Context.hpp"

#include <cstdint>

namespace platform::ui {

// The identifier of an animation namespace: views that share one tell the framework that
// their animated geometry belongs together. Each one made is equal only to itself and its
// copies.
class NamespaceID {
public:
    // A new identifier, different from every other one of the process.
    static NamespaceID make();
    bool operator==(const NamespaceID&) const = default;

private:
    explicit NamespaceID(uint64_t value) : value_(value) {}
    uint64_t value_;
};

// The animation namespace of the view being evaluated: made the first time its body asks,
// the same at every later evaluation while the view stays in place. It takes one state slot.
NamespaceID Namespace(Context& context);

} // namespace platform::ui
