/*
 * Checks that focus-ring types set on controls hold until Button::replaceFocusRingType overrides
 * them for Button and its subclass PopUpButton. SegmentedControl keeps the type it was given.
 */
#include "platform/appkit/Button.hpp"
#include "platform/appkit/PopUpButton.hpp"
#include "tests/support/OwnProcess.hpp"

#include <gtest/gtest.h>

namespace {

using platform::appkit::FocusRingType;

// A replacement holds for the rest of the process: the test is a process of its own.
TEST(FocusRing, AControlKeepsWhatIsSetUntilItsClassIsGivenAReplacement) {
    testsupport::inProcessOfItsOwn([] {
        platform::appkit::Button button;
        platform::appkit::PopUpButton popUp; // a button too
        platform::appkit::SegmentedControl segments;
        // Before anything is set, a button reports the default type.
        EXPECT_EQ(button.focusRingType(), FocusRingType::defaultType);
        button.setFocusRingType(FocusRingType::exterior);
        popUp.setFocusRingType(FocusRingType::exterior);
        segments.setFocusRingType(FocusRingType::exterior);
        EXPECT_EQ(button.focusRingType(), FocusRingType::exterior);
        EXPECT_EQ(popUp.focusRingType(), FocusRingType::exterior);
        // The replacement wins even over the exterior type each button set on itself.
        platform::appkit::Button::replaceFocusRingType(FocusRingType::none);
        EXPECT_EQ(button.focusRingType(), FocusRingType::none);
        EXPECT_EQ(popUp.focusRingType(), FocusRingType::none);
        EXPECT_EQ(segments.focusRingType(), FocusRingType::exterior)
            << "another class keeps its own";
    });
}

} // namespace
