#include "ui-kit/Gallery.hpp"

#include "platform/appkit/PopUpButton.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/ViewHost.hpp"
#include "tests/support/AnimationsAtOnce.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

TEST(Gallery, ShowsTheKitLightBesideDark) {
    const testsupport::AnimationsAtOnce atOnce;
    const auto picture = renderKitGallery(1);
    ASSERT_GT(picture.pixelWidth(), 400);
    const int half = picture.pixelWidth() / 2;
    // The window backgrounds of the two appearances, in a corner of each half.
    const auto light = picture.pixel(2, 2);
    const auto dark = picture.pixel(half + 2, 2);
    EXPECT_GT(light.red, 200);
    EXPECT_LT(dark.red, 80);
    // Something besides the background is drawn in each half.
    int drawnLight = 0, drawnDark = 0;
    for (int y = 0; y < picture.pixelHeight(); y += 3) {
        for (int x = 0; x < half; x += 3) {
            drawnLight += picture.pixel(x, y) != light;
            drawnDark += picture.pixel(half + x, y) != dark;
        }
    }
    EXPECT_GT(drawnLight, 1000);
    EXPECT_GT(drawnDark, 1000);
}

TEST(Gallery, ShowsThePopUpButtonAtItsOwnSize) {
    const testsupport::AnimationsAtOnce atOnce;
    platform::ui::ViewHost host(kitGallery());
    // The platform's button showing the gallery's first choice, "Manual".
    platform::appkit::PopUpButton manual;
    auto menu = std::make_shared<platform::appkit::PopUpMenu>();
    menu->items = {std::make_shared<platform::appkit::PopUpItem>(
        platform::appkit::PopUpItem{"Manual", "Manual"})};
    manual.setMenu(menu);
    const auto frame = host.frameOf("gallery-popup");
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->size, manual.intrinsicContentSize());
}

} // namespace
} // namespace kelvara
