/*
 * Works out the one animation the views use from the stored speed and allow settings and from the
 * system's reduced-motion state, and republishes it when any of these changes. Setting changes
 * arrive through key bindings and a key publisher. Accessibility and power announcements arrive
 * through debounced notification sinks that hold the manager only weakly. Every path ends in
 * animationFor, which gives the speed's spring only when animations are allowed and reduceMotion
 * is false. A shared_ptr must own the manager before initObservers runs, because the observers are
 * built from shared_from_this and weak_from_this.
 */
#include "app-frame/AnimationManager.hpp"

#include "platform/appkit/MotionPreferences.hpp"
#include "platform/notify/NotificationCenter.hpp"

#include <chrono>

namespace kelvara {

namespace {

namespace AccessibilityDisplayOptions = platform::appkit::AccessibilityDisplayOptions;
namespace PowerState = platform::appkit::PowerState;
namespace Defaults = platform::defaults::Defaults;
using platform::ui::Animation;
using Keys = AnimationSettingsKeys;

// Announcements that come within 100 ms of each other collapse into one reaction, so reduceMotion
// and the animation are recomputed once per burst.
constexpr std::chrono::milliseconds kSystemDebounce{100};

Animation noAnimation() {
    // A zero-length linear animation applies changes at once, and it is how "no animation" is
    // expressed.
    return Animation::linear(0);
}

} // namespace

AnimationManager& AnimationManager::shared() {
    static auto* manager = [] {
        // The owning shared_ptr is allocated on the heap and never freed, so the manager and the
        // returned reference stay valid until the process ends.
        auto* made = new std::shared_ptr<AnimationManager>(std::make_shared<AnimationManager>());
        (*made)->initObservers();
        return made;
    }();
    return **manager;
}

// `reduceMotion` starts as `shouldReduceMotion`, the same rule every later update uses: an
// application started in low-power mode with animations allowed there keeps its springs.
AnimationManager::AnimationManager()
    : animation_(noAnimation(), this),
      allowAnimationsInLPM_(Defaults::get(Keys::allowAnimationsInLPM()), this),
      reduceMotion_(shouldReduceMotion(), this),
      lowPowerMode_(PowerState::isLowPowerModeEnabled(), this) {
    // animation_ starts as the instant placeholder and is replaced here, in the body, because
    // animationFor reads reduceMotion_, which is ready only after the member initialisers have
    // run.
    animation_.set(
        animationFor(animationSpeed_.wrappedValue(), Defaults::get(Keys::allowAnimations())));
}

bool AnimationManager::shouldReduceMotion() {
    // Example: with allowAnimationsInLPM stored false and low-power mode on, the result is true
    // whatever the accessibility option says; with it stored true, only the accessibility option
    // decides.
    if (!Defaults::get(Keys::allowAnimationsInLPM()) && PowerState::isLowPowerModeEnabled()) {
        return true;
    }
    return AccessibilityDisplayOptions::shouldReduceMotion();
}

Animation AnimationManager::animationFor(AnimationSpeed speed, bool allowed) const {
    // Example: snappy, allowed true and reduceMotion false give the snappy spring; allowed false
    // or reduceMotion true give the zero-length linear animation for any speed.
    return allowed && !reduceMotion_.get() ? animationOf(speed) : noAnimation();
}

void AnimationManager::updateAnimation() {
    // Both inputs are read from the store, so a changed speed or allow flag must already be stored
    // before this update sees it.
    animation_.set(animationFor(Defaults::get(Keys::animationSpeed()),
                                Defaults::get(Keys::allowAnimations())));
}

void AnimationManager::setAnimationSpeed(AnimationSpeed speed) {
    // This only stores the speed; animation_ is not recomputed in this method.
    animationSpeed_.setWrappedValue(speed);
}

void AnimationManager::setReduceMotion(bool reduce) {
    reduceMotion_.set(reduce);
    updateAnimation();
}

void AnimationManager::setAllowAnimationsInLPM(bool allow) {
    allowAnimationsInLPM_.set(allow);
    // shouldReduceMotion reads the stored setting, not allowAnimationsInLPM_, so it gives the new
    // result only once the store holds the new value, as it does when the store observer calls
    // this.
    reduceMotion_.set(shouldReduceMotion());
    updateAnimation();
}

void AnimationManager::setLowPowerMode(bool enabled) {
    lowPowerMode_.set(enabled);
    // shouldReduceMotion asks the power state directly instead of reading lowPowerMode_, and it
    // also takes in the stored low-power setting and the accessibility option.
    reduceMotion_.set(shouldReduceMotion());
    updateAnimation();
}

void AnimationManager::accessibilityOptionsChanged() {
    // Only the accessibility option counts here, not low-power mode.
    setReduceMotion(AccessibilityDisplayOptions::shouldReduceMotion());
}

void AnimationManager::powerStateChanged() {
    setLowPowerMode(PowerState::isLowPowerModeEnabled());
}

void AnimationManager::observeSystem(const char* notification,
                                     void (AnimationManager::*reaction)()) {
    // The sink holds only a weak reference, so a notification that arrives after the manager is
    // gone does nothing.
    std::weak_ptr<AnimationManager> weak = weak_from_this();
    observers.insert(platform::notify::NotificationCenter::defaultCenter()
                         .publisher(notification)
                         .debounce(kSystemDebounce)
                         .sink([weak, reaction](const platform::notify::Notification&) {
                             if (auto self = weak.lock()) {
                                 (self.get()->*reaction)();
                             }
                         }));
}

void AnimationManager::initObservers() {
    // This needs an owning shared_ptr; shared() provides one before it calls this.
    auto self = shared_from_this();
    // Qualified: an unqualified call would find std::bind through the arguments.
    kelvara::bind(self, Keys::animationSpeed(), &AnimationManager::animation_, false, std::nullopt,
                  SettingTransformer<AnimationSpeed, Animation>{
                      [this](const AnimationSpeed& speed) {
                          // When the speed key changes, the new speed is combined with the allow
                          // flag read from the store at that moment.
                          return animationFor(speed, Defaults::get(Keys::allowAnimations()));
                      },
                      {}});
    kelvara::bind(self, Keys::allowAnimations(), &AnimationManager::animation_, false, std::nullopt,
                  SettingTransformer<bool, Animation>{
                      [this](const bool& allowed) {
                          // When the allow key changes, the new flag is combined with the speed
                          // read from the store at that moment.
                          return animationFor(Defaults::get(Keys::animationSpeed()), allowed);
                      },
                      {}});
    // The setter's follow-up (reduced motion, the animation) must run for store changes too,
    // so this key is followed directly rather than through a plain property binding.
    std::weak_ptr<AnimationManager> weak = self;
    observers.insert(Defaults::publisher(Keys::allowAnimationsInLPM(), true)
                         .receiveOnMain()
                         .sink([weak](const platform::defaults::KeyChange<bool>& change) {
                             // The store change goes through the full setter, so reduceMotion and
                             // the animation follow the new value as well as the published flag.
                             if (auto manager = weak.lock()) {
                                 manager->withoutApply(
                                     [&] { manager->setAllowAnimationsInLPM(change.newValue); });
                             }
                         }));
    observeSystem(AccessibilityDisplayOptions::didChangeNotification,
                  &AnimationManager::accessibilityOptionsChanged);
    // A power announcement applies the whole shouldReduceMotion rule, whereas an accessibility
    // announcement uses the accessibility option alone.
    observeSystem(PowerState::didChangeNotification, &AnimationManager::powerStateChanged);
}

} // namespace kelvara
