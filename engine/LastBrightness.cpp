/*
 * Keeps last brightness per UUID, stamping each record with an increasing counter and evicting the
 * smallest stamp when a new UUID overflows capacity.
 */
#include "engine/LastBrightness.hpp"

#include <algorithm>

namespace noctavo {

std::optional<float> LastBrightness::find(const std::string& uuid) const {
    auto found = entries_.find(uuid);
    return found == entries_.end() ? std::nullopt : std::optional(found->second.value);
}

float LastBrightness::at(const std::string& uuid) const {
    return entries_.at(uuid).value;
}

void LastBrightness::record(const std::string& uuid, float value) {
    auto found = entries_.find(uuid);
    if (found != entries_.end()) {
        // Recording a known UUID refreshes its stamp without growing the map, so nothing is
        // evicted.
        found->second = {value, nextStamp_++};
        return;
    }
    entries_.emplace(uuid, Entry{value, nextStamp_++});
    if (entries_.size() > capacity_) {
        forgetTheOldest();
    }
}

void LastBrightness::forgetTheOldest() {
    // A linear scan over all entries for the smallest stamp.
    auto oldest =
        std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.stamp < b.second.stamp;
        });
    entries_.erase(oldest);
}

} // namespace noctavo
