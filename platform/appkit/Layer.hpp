#pragma once

#include "platform/appkit/Color.hpp"
#include "platform/appkit/TimingFunction.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::appkit {

// A transition between two states of a layer's content: the kind of change, its direction,
// duration, progress range and timing curve.
struct Transition {
    std::string type;    // for example "fade"
    std::string subtype; // for example "fromTop"
    double duration = 0;
    float startProgress = 0;
    float endProgress = 1;
    TimingFunctionPtr timingFunction;
};

// The key under which a layer keeps the transition it runs.
inline constexpr const char* kTransitionKey = "transition";

// The layer behind a layer-backed view. Transitions added to it are recorded (with the
// uptime at which they were added) and stay attached for their duration.
class Layer {
public:
    struct Record {
        std::string key;
        Transition transition;
        uint64_t addedAt;
    };

    float opacity = 1;
    std::optional<Color> backgroundColor;
    double cornerRadius = 0;
    bool continuousCorners = false;

    void addTransition(const Transition& transition, const std::string& key);
    // The transition attached under the key now (until its duration has passed).
    std::optional<Transition> transitionForKey(const std::string& key) const;
    const std::vector<Record>& recordedTransitions() const { return records_; }

private:
    std::vector<Record> records_;
};

} // namespace platform::appkit
