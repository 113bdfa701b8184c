#pragma once

#include "platform/ui/Context.hpp" // defines the making of a View from a value with a body

#include <utility>

namespace kelvara {

// The view with its type erased: any value with a body becomes a plain View.
template <class V>
platform::ui::View anyView(V view) {
    return platform::ui::View(std::move(view));
}

} // namespace kelvara
