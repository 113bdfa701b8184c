#pragma once

#include "platform/defaults/Key.hpp"

namespace kelvara {

// The real changes of one settings key made after subscription: each once, and only when
// the value differs from the one before. Delivered on the thread the store reports on.
// The subscription asks for no initial value: it would only be dropped again.
template <class T>
platform::reactive::Publisher<platform::defaults::KeyChange<T>>
defaultsChangePublisher(const platform::defaults::Key<T>& key) {
    return platform::defaults::Defaults::publisher(key, /*initial=*/false)
        .removeDuplicates()
        .filter([](const platform::defaults::KeyChange<T>& c) { return c.oldValue != c.newValue; });
}

} // namespace kelvara
