#pragma once

#include "platform/appkit/TimingFunction.hpp"
#include "platform/ui/Animation.hpp"

#include <memory>

namespace kelvara {

// The shared springs of the declarative view framework, each a once-built animation of its
// own, made on its first read and kept for the process. A read after the first is a check of
// the once-only flag and a load; copying the returned animation is cheap.
namespace Animation {
const platform::ui::Animation& fluidSpring();
const platform::ui::Animation& snappySpring();
const platform::ui::Animation& instantSpring();
const platform::ui::Animation& fastSpring();
const platform::ui::Animation& bouncySpring();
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
