/*
 * Tests that, with the kit linked, a platform Button, a PopUpButton, a SizedPopUpButton and a
 * SegmentedControl each report no focus ring, whichever of exterior or the default type is set.
 * Calling removeFocusRings afterwards leaves the button at none.
 */
#include "ui-kit/FocusRings.hpp"

#include "platform/appkit/Button.hpp"
#include "platform/appkit/PopUpButton.hpp"
#include "ui-kit/PopUpButton.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace kelvara {
namespace {

using platform::appkit::FocusRingType;

TEST(FocusRings, ButtonsAndSegmentedControlsNeverDrawOneEvenWhenAskedTo) {
    // No call here: the rule is in force because the kit is linked.
    platform::appkit::Button button;
    platform::appkit::PopUpButton popUp;
    SizedPopUpButton sizedPopUp;
    platform::appkit::SegmentedControl segments;
    for (auto type : {FocusRingType::exterior, FocusRingType::defaultType}) {
        button.setFocusRingType(type);
        popUp.setFocusRingType(type);
        sizedPopUp.setFocusRingType(type);
        segments.setFocusRingType(type);
        EXPECT_EQ(button.focusRingType(), FocusRingType::none);
        EXPECT_EQ(popUp.focusRingType(), FocusRingType::none);
        EXPECT_EQ(sizedPopUp.focusRingType(), FocusRingType::none);
        EXPECT_EQ(segments.focusRingType(), FocusRingType::none);
    }
    removeFocusRings();
    EXPECT_EQ(button.focusRingType(), FocusRingType::none);
}

} // namespace
} // namespace kelvara
