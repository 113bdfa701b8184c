#pragma once

#include "app-frame/AnimationSpeed.hpp"
#include "foundation/ObservableSettings.hpp"
#include "foundation/Setting.hpp"
#include "platform/reactive/ObservableObject.hpp"
#include "platform/reactive/Published.hpp"
#include "platform/ui/Animation.hpp"

#include <memory>

namespace kelvara {

// Turns the animation settings (speed, animations allowed, allowed in low-power mode) and
// the system's wish for less motion (the accessibility option, low-power mode) into the one
// animation the library's views use: the spring of the chosen speed, or an instant linear
// change when animations are off or motion is to be reduced. It follows the settings and
// the system's announcements (those debounced by 100 ms) on the main run loop.
// Main thread only.
class AnimationManager final : public platform::reactive::ObservableObject,
                               public ObservableSettings,
                               public std::enable_shared_from_this<AnimationManager> {
public:
    // Made on first use, which starts its observers; kept for the process.
    static AnimationManager& shared();

    const platform::reactive::Published<platform::ui::Animation>& animation() const {
        return animation_;
    }
    const platform::reactive::Published<bool>& allowAnimationsInLPM() const {
        return allowAnimationsInLPM_;
    }
    const platform::reactive::Published<bool>& reduceMotion() const { return reduceMotion_; }
    const platform::reactive::Published<bool>& lowPowerMode() const { return lowPowerMode_; }
    AnimationSpeed animationSpeed() const { return animationSpeed_.wrappedValue(); }

    // Each setter stores the value and brings `animation` up to date.
    void setAnimationSpeed(AnimationSpeed speed);
    void setReduceMotion(bool reduce);
    void setAllowAnimationsInLPM(bool allow);
    void setLowPowerMode(bool enabled);

    // The stored "allowAnimationsInLPM" is off and the process is in low-power mode, or the
    // accessibility option asks for reduced motion.
    static bool shouldReduceMotion();
    void updateAnimation();
    void initObservers() override;

    AnimationManager();

private:
    platform::ui::Animation animationFor(AnimationSpeed speed, bool allowed) const;
    void observeSystem(const char* notification, void (AnimationManager::*reaction)());
    void accessibilityOptionsChanged();
    void powerStateChanged();

    Setting<AnimationSpeed> animationSpeed_{AnimationSettingsKeys::animationSpeed()};
    platform::reactive::Published<platform::ui::Animation> animation_;
    platform::reactive::Published<bool> allowAnimationsInLPM_;
    platform::reactive::Published<bool> reduceMotion_;
    platform::reactive::Published<bool> lowPowerMode_;
};

} // namespace kelvara
