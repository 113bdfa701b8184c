/*
 * Defines the accessors for the shared springs and timing curves. Each spring comes from the
 * framework's spring or interactive-spring factory, given a response, a damping and a blend. Each
 * curve is either one of the system's named curves or a cubic curve given by two control points.
 */
#include "foundation/AnimationPresets.hpp"

// Each constant is a function-local static: built on its own first read (safely when threads
// race for it), never freed. The macros keep the tables below one line per constant.

#define KELVARA_SPRING(name, kind, response, damping, blend)                                       \
    const platform::ui::Animation& name() {                                                        \
        static const auto* value =                                                                 \
            new platform::ui::Animation(platform::ui::Animation::kind(response, damping, blend));  \
        return *value;                                                                             \
    }
// Curve is itself a shared pointer. The accessor returns a reference to its one heap copy, so
// every caller shares the same timing function object.
#define KELVARA_CURVE(name, make)                                                                  \
    const Curve& name() {                                                                          \
        static const auto* value = new Curve(make);                                                \
        return *value;                                                                             \
    }

namespace kelvara {

namespace Animation {

// The kind argument picks the factory: spring for fluid, snappy and bouncy, and interactiveSpring,
// with a nonzero blend, for instant and fast.
KELVARA_SPRING(fluidSpring, spring, 0.4, 0.45, 0)
KELVARA_SPRING(snappySpring, spring, 0.3, 0.65, 0)
KELVARA_SPRING(instantSpring, interactiveSpring, 0.15, 0.7, 0.25)
KELVARA_SPRING(fastSpring, interactiveSpring, 0.15, 0.7, 0.25)
KELVARA_SPRING(bouncySpring, spring, 0.4, 0.25, 0)

} // namespace Animation

namespace CAMediaTimingFunction {

using platform::appkit::TimingFunction;

// The trailing underscore is there because default is a C++ keyword. The first five curves are the
// system's named ones and the rest are given by control points. The three Back curves have control
// values below 0 or above 1, so the animated value passes its start or end before it settles.
KELVARA_CURVE(default_, TimingFunction::named(TimingFunction::Name::defaultCurve))
KELVARA_CURVE(linear, TimingFunction::named(TimingFunction::Name::linear))
KELVARA_CURVE(easeIn, TimingFunction::named(TimingFunction::Name::easeIn))
KELVARA_CURVE(easeOut, TimingFunction::named(TimingFunction::Name::easeOut))
KELVARA_CURVE(easeInEaseOut, TimingFunction::named(TimingFunction::Name::easeInEaseOut))
KELVARA_CURVE(easeInSine, TimingFunction::controlPoints(0.47f, 0, 0.745f, 0.715f))
KELVARA_CURVE(easeOutSine, TimingFunction::controlPoints(0.39f, 0.575f, 0.565f, 1))
KELVARA_CURVE(easeInOutSine, TimingFunction::controlPoints(0.445f, 0.05f, 0.55f, 0.95f))
KELVARA_CURVE(easeInQuad, TimingFunction::controlPoints(0.55f, 0.085f, 0.68f, 0.53f))
KELVARA_CURVE(easeOutQuad, TimingFunction::controlPoints(0.25f, 0.46f, 0.45f, 0.94f))
KELVARA_CURVE(easeInOutQuad, TimingFunction::controlPoints(0.455f, 0.03f, 0.515f, 0.955f))
KELVARA_CURVE(easeInCubic, TimingFunction::controlPoints(0.55f, 0.055f, 0.675f, 0.19f))
KELVARA_CURVE(easeOutCubic, TimingFunction::controlPoints(0.215f, 0.61f, 0.355f, 1))
KELVARA_CURVE(easeInOutCubic, TimingFunction::controlPoints(0.645f, 0.045f, 0.355f, 1))
KELVARA_CURVE(easeInQuart, TimingFunction::controlPoints(0.895f, 0.03f, 0.685f, 0.22f))
KELVARA_CURVE(easeOutQuart, TimingFunction::controlPoints(0.165f, 0.84f, 0.44f, 1))
KELVARA_CURVE(easeInOutQuart, TimingFunction::controlPoints(0.77f, 0, 0.175f, 1))
KELVARA_CURVE(easeInQuint, TimingFunction::controlPoints(0.755f, 0.05f, 0.855f, 0.06f))
KELVARA_CURVE(easeOutQuint, TimingFunction::controlPoints(0.23f, 1, 0.32f, 1))
KELVARA_CURVE(easeInOutQuint, TimingFunction::controlPoints(0.86f, 0, 0.07f, 1))
KELVARA_CURVE(easeInExpo, TimingFunction::controlPoints(0.95f, 0.05f, 0.795f, 0.035f))
KELVARA_CURVE(easeOutExpo, TimingFunction::controlPoints(0.19f, 1, 0.22f, 1))
KELVARA_CURVE(easeInOutExpo, TimingFunction::controlPoints(1, 0, 0, 1))
KELVARA_CURVE(easeInCirc, TimingFunction::controlPoints(0.6f, 0.04f, 0.98f, 0.335f))
KELVARA_CURVE(easeOutCirc, TimingFunction::controlPoints(0.075f, 0.82f, 0.165f, 1))
KELVARA_CURVE(easeInOutCirc, TimingFunction::controlPoints(0.785f, 0.135f, 0.15f, 0.86f))
KELVARA_CURVE(easeInBack, TimingFunction::controlPoints(0.6f, -0.28f, 0.735f, 0.045f))
KELVARA_CURVE(easeOutBack, TimingFunction::controlPoints(0.175f, 0.885f, 0.32f, 1.275f))
KELVARA_CURVE(easeInOutBack, TimingFunction::controlPoints(0.68f, -0.55f, 0.265f, 1.55f))

} // namespace CAMediaTimingFunction

} // namespace kelvara
