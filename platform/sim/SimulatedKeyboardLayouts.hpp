#pragma once

#include "platform/keyboard/KeyboardLayoutService.hpp"

#include <mutex>

namespace platform::sim {

// The simulated desktop's keyboard layouts: US QWERTY at first, then whichever layout tests
// or the console select. Any thread.
class SimulatedKeyboardLayouts final : public keyboard::KeyboardLayoutService {
public:
    static SimulatedKeyboardLayouts& shared();

    std::shared_ptr<const keyboard::KeyboardLayout> currentLayout() const override;
    std::shared_ptr<const keyboard::KeyboardLayout> currentASCIICapableLayout() const override;
    // Selecting the current layout again is no change and posts nothing.
    void selectLayout(std::shared_ptr<const keyboard::KeyboardLayout> layout);

private:
    SimulatedKeyboardLayouts();

    mutable std::mutex mutex_;
    std::shared_ptr<const keyboard::KeyboardLayout> current_;
    std::shared_ptr<const keyboard::KeyboardLayout> asciiCapable_;
};

} // namespace platform::sim
