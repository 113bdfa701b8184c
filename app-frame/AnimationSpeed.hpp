#pragma once

#include "platform/defaults/Key.hpp"
#include "platform/ui/Animation.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace kelvara {

// How fast the library's views move, stored in the settings as its raw value.
enum class AnimationSpeed { fluid, snappy, instant };

// "fluid", "snappy" or "instant".
std::string_view rawValue(AnimationSpeed speed);
// None for any other text.
std::optional<AnimationSpeed> animationSpeedFrom(std::string_view raw);
// The shared spring of the speed.
const platform::ui::Animation& animationOf(AnimationSpeed speed);
// How much faster than the default a speed plays: 0.5, 1.25 or 1.75.
double factorOf(AnimationSpeed speed);

// The animation settings' keys, each made once on first use.
struct AnimationSettingsKeys {
    // The speed; "snappy" by default.
    static const platform::defaults::Key<AnimationSpeed>& animationSpeed();
    // Views animate at all; true by default.
    static const platform::defaults::Key<bool>& allowAnimations();
    // Views animate in low-power mode too; false by default.
    static const platform::defaults::Key<bool>& allowAnimationsInLPM();
};

} // namespace kelvara

namespace platform::defaults {

// Stored as its raw value; any other stored text reads as absent.
template <>
struct PlistCoding<kelvara::AnimationSpeed> {
    static PlistValue encode(kelvara::AnimationSpeed speed) {
        return std::string(kelvara::rawValue(speed));
    }
    static std::optional<kelvara::AnimationSpeed> decode(const PlistValue& value) {
        auto* text = value.getIf<std::string>();
        return text ? kelvara::animationSpeedFrom(*text) : std::nullopt;
    }
};

} // namespace platform::defaults
