/*
 * Keeps a log of a layer's transitions, each stamped with the executor time it was added. A lookup
 * finds the newest record for a key and reports it while its duration has not yet passed.
 */
#include "platform/appkit/Layer.hpp"

#include "platform/runtime/MainExecutor.hpp"

namespace platform::appkit {

void Layer::addTransition(const Transition& transition, const std::string& key) {
    records_.push_back({key, transition, runtime::MainExecutor::shared().now()});
}

std::optional<Transition> Layer::transitionForKey(const std::string& key) const {
    const uint64_t now = runtime::MainExecutor::shared().now();
    // Only the newest record with the key counts. An expired newest record hides older ones.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        if (it->key == key) {
            const auto span = static_cast<uint64_t>(it->transition.duration * 1e9);
            // For example, a duration of 0.3 gives 300,000,000 ns. A zero duration is never
            // reported.
            if (now - it->addedAt < span) {
                return it->transition;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace platform::appkit
