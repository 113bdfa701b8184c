#include "ui-kit/FocusRings.hpp"

#include "platform/appkit/Button.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace kelvara {
namespace {

using platform::appkit::FocusRingType;

// A control class of its own, as a pop-up button is a button.
class PopUp final : public platform::appkit::Button {};

TEST(FocusRings, ButtonsAndSegmentedControlsNeverDrawOneEvenWhenAskedTo) {
    // No call here: the rule is in force because the kit is linked.
    platform::appkit::Button button;
    PopUp popUp;
    platform::appkit::SegmentedControl segments;
    for (auto type : {FocusRingType::exterior, FocusRingType::defaultType}) {
        button.setFocusRingType(type);
        popUp.setFocusRingType(type);
        segments.setFocusRingType(type);
        EXPECT_EQ(button.focusRingType(), FocusRingType::none);
        EXPECT_EQ(popUp.focusRingType(), FocusRingType::none);
        EXPECT_EQ(segments.focusRingType(), FocusRingType::none);
    }
    removeFocusRings();
    EXPECT_EQ(button.focusRingType(), FocusRingType::none);
}

} // namespace
} // namespace kelvara
