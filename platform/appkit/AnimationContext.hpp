#pragma once

#include "platform/appkit/TimingFunction.hpp"

#include <functional>
#include <memory>

namespace platform::appkit {

// One running animation of a property; cancelling it leaves the property where it is.
class PropertyAnimation {
public:
    virtual ~PropertyAnimation() = default;
    virtual void cancel() = 0;
    virtual bool isFinished() const = 0;
};

// Animation groups: changes made through an animator inside a group run over the group's
// duration with its timing curve, on the main executor's clock (the virtual clock in tests),
// in steps of 10 ms. Outside any group an animator uses the default context: 0.25 s, linear.
class AnimationContext {
public:
    double duration = 0.25;
    TimingFunctionPtr timingFunction; // absent: linear pacing
    bool allowsImplicitAnimation = false;

    // Runs the changes at once with a new group as the current context; the completion runs
    // on the main queue once every animation the group started has ended.
    static void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                  std::function<void()> completion = {});
    static AnimationContext& current();

    // Starts an animation in the current context: `step` receives the curve's progress
    // (0 to 1) at every step and exactly 1 at the end. A zero duration steps to 1 at once.
    static std::shared_ptr<PropertyAnimation> animate(std::function<void(double)> step);

    struct Group;

private:
    std::shared_ptr<Group> group_;
};

} // namespace platform::appkit
