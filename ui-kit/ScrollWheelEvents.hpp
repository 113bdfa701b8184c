#pragma once

#include "platform/appkit/Event.hpp"
#include "platform/reactive/Cancellable.hpp"

#include <functional>
#include <optional>

namespace kelvara {

// The application's scroll-wheel events, at most one every 20 ms, for a control that follows
// the wheel while the pointer is over it. Ends when the returned token goes.
platform::reactive::AnyCancellable
onScrollWheel(std::function<void(const std::optional<platform::appkit::Event>&)> handler);

} // namespace kelvara
