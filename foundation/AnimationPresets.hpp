#pragma once

#include "platform/appkit/TimingFunction.hpp"

#include <memory>

namespace kelvara {

// A spring animation of the declarative view framework: the framework's plain spring or its
// interactive spring, each made from a response, a damping fraction and a blend duration
// (seconds).
struct SpringAnimation {
    enum class Kind { spring, interactiveSpring };
    Kind kind;
    double response;
    double dampingFraction;
    double blendDuration;
    bool operator==(const SpringAnimation&) const = default;
};

using SpringAnimationPtr = std::shared_ptr<const SpringAnimation>;

// The shared springs; each is made on its own first read and kept for the process.
namespace Animation {
const SpringAnimationPtr& fluidSpring();
const SpringAnimationPtr& snappySpring();
const SpringAnimationPtr& instantSpring();
const SpringAnimationPtr& fastSpring();
const SpringAnimationPtr& bouncySpring();
} // namespace Animation

// The shared timing curves; each is made on its own first read and kept for the process.
namespace CAMediaTimingFunction {
using Curve = platform::appkit::TimingFunctionPtr;
const Curve& default_();
const Curve& linear();
const Curve& easeIn();
const Curve& easeOut();
const Curve& easeInEaseOut();
const Curve& easeInSine();
const Curve& easeOutSine();
const Curve& easeInOutSine();
const Curve& easeInQuad();
const Curve& easeOutQuad();
const Curve& easeInOutQuad();
const Curve& easeInCubic();
const Curve& easeOutCubic();
const Curve& easeInOutCubic();
const Curve& easeInQuart();
const Curve& easeOutQuart();
const Curve& easeInOutQuart();
const Curve& easeInQuint();
const Curve& easeOutQuint();
const Curve& easeInOutQuint();
const Curve& easeInExpo();
const Curve& easeOutExpo();
const Curve& easeInOutExpo();
const Curve& easeInCirc();
const Curve& easeOutCirc();
const Curve& easeInOutCirc();
const Curve& easeInBack();
const Curve& easeOutBack();
const Curve& easeInOutBack();
} // namespace CAMediaTimingFunction

} // namespace kelvara
