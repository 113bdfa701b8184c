/*
 * Maps each animation speed to its stored text, its shared spring and its speed factor through one
 * table, and defines the three settings keys with their defaults.
 */
#include "app-frame/AnimationSpeed.hpp"

#include "foundation/AnimationPresets.hpp"

#include <array>

namespace kelvara {

namespace {

struct SpeedRow {
    AnimationSpeed speed;
    std::string_view raw;
    const platform::ui::Animation& (*animation)();
    double factor;
};

// The rows must stay in the enum's declaration order, because rowOf indexes the table by the
// enum's underlying value; for example, snappy is 1 and reaches the snappy row.
constexpr std::array<SpeedRow, 3> speeds{{
    {AnimationSpeed::fluid, "fluid", Animation::fluidSpring, 0.5},
    {AnimationSpeed::snappy, "snappy", Animation::snappySpring, 1.25},
    {AnimationSpeed::instant, "instant", Animation::instantSpring, 1.75},
}};

const SpeedRow& rowOf(AnimationSpeed speed) {
    return speeds[static_cast<size_t>(speed)];
}

} // namespace

std::string_view rawValue(AnimationSpeed speed) {
    return rowOf(speed).raw;
}

std::optional<AnimationSpeed> animationSpeedFrom(std::string_view raw) {
    // A linear scan of the three rows; text that differs in any character, case included, matches
    // no row.
    for (const auto& row : speeds) {
        if (row.raw == raw) {
            return row.speed;
        }
    }
    return std::nullopt;
}

const platform::ui::Animation& animationOf(AnimationSpeed speed) {
    return rowOf(speed).animation();
}

double factorOf(AnimationSpeed speed) {
    return rowOf(speed).factor;
}

using platform::defaults::Key;

const Key<AnimationSpeed>& AnimationSettingsKeys::animationSpeed() {
    // Allocated once and never destroyed, so the reference stays valid even during static
    // destruction.
    static const auto* key = new Key<AnimationSpeed>("animationSpeed", AnimationSpeed::snappy);
    return *key;
}

const Key<bool>& AnimationSettingsKeys::allowAnimations() {
    static const auto* key = new Key<bool>("allowAnimations", true);
    return *key;
}

const Key<bool>& AnimationSettingsKeys::allowAnimationsInLPM() {
    static const auto* key = new Key<bool>("allowAnimationsInLPM", false);
    return *key;
}

} // namespace kelvara
