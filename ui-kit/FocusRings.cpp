#include "ui-kit/FocusRings.hpp"

#include "platform/appkit/Button.hpp"

namespace kelvara {

using platform::appkit::FocusRingType;

void removeFocusRings() {
    platform::appkit::Button::replaceFocusRingType(FocusRingType::none);
    platform::appkit::SegmentedControl::replaceFocusRingType(FocusRingType::none);
}

namespace {

// As an extension of the control classes would, the rule holds from the kit's loading on.
[[maybe_unused]] const bool installed = (removeFocusRings(), true);

} // namespace

} // namespace kelvara
