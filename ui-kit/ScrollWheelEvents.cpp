/*
 * Turns the application's current-event stream into a scroll-wheel subscription that runs the
 * handler until the returned token is cancelled or destroyed.
 */
#include "ui-kit/ScrollWheelEvents.hpp"

#include "platform/appkit/Application.hpp"

#include <chrono>

namespace kelvara {

using platform::appkit::Event;

platform::reactive::AnyCancellable
onScrollWheel(std::function<void(const std::optional<Event>&)> handler) {
    return platform::appkit::Application::shared()
        .currentEventPublisher()
        .filter([](const std::optional<Event>& e) {
            // Drops empty events and every event type other than scrollWheel, before the throttle
            // sees them.
            return e && e->type == platform::appkit::EventType::scrollWheel;
        })
        .throttle(std::chrono::milliseconds(20))
        .sink(std::move(handler));
}

} // namespace kelvara
