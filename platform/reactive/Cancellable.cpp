/*
 * Move-assignment cancels this token's subscription before taking over the other's; cancel empties
 * the callback before running it, so it runs once.
 */
#include "platform/reactive/Cancellable.hpp"

namespace platform::reactive {

AnyCancellable& AnyCancellable::operator=(AnyCancellable&& other) noexcept {
    if (this != &other) {
        cancel();
        cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
}

void AnyCancellable::cancel() {
    if (auto cancel = std::exchange(cancel_, {})) {
        cancel();
    }
}

} // namespace platform::reactive
