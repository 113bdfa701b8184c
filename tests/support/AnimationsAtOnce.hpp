#pragma once

#include "platform/ui/Transaction.hpp"

namespace testsupport {

// Every animation completes at once while it lives; the setting goes back to what it found
// when it goes.
class AnimationsAtOnce {
public:
    AnimationsAtOnce() { platform::ui::setAnimationsCompleteImmediately(true); }
    ~AnimationsAtOnce() { platform::ui::setAnimationsCompleteImmediately(found_); }
    AnimationsAtOnce(const AnimationsAtOnce&) = delete;
    AnimationsAtOnce& operator=(const AnimationsAtOnce&) = delete;

private:
    const bool found_ = platform::ui::animationsCompleteImmediately();
};

} // namespace testsupport
