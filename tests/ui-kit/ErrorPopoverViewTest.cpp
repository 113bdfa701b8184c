#include "ui-kit/ErrorPopoverView.hpp"

#include "tests/ui-kit/HostFixture.hpp"

#include <memory>
#include <string>

namespace kelvara::testing {
namespace {

namespace ui = platform::ui;
using platform::ui::View;

TEST(ErrorPopoverView, TheCloseButtonEmptiesTheCallersMessage) {
    auto message = std::make_shared<std::string>("The display did not answer");
    Host host(View(ErrorPopoverView{bindTo(message)}), {400, 200});
    EXPECT_NEAR(host.frame("message").width(), 340, 0.01);
    host.click("close");
    EXPECT_EQ(*message, "");
}

// The title row and the message sit the default padding (16) in from the card's top, leading
// and trailing edges, ten points apart; the close button is the row's tallest view.
TEST(ErrorPopoverView, ContentSitsPaddedFromTheTopLeadingCorner) {
    auto message = std::make_shared<std::string>("The display did not answer");
    Host host(View(ErrorPopoverView{bindTo(message)}), {400, 200});
    const auto close = host.frame("close");
    const auto text = host.frame("message");
    EXPECT_NEAR(close.minY(), 16, 0.01);
    EXPECT_NEAR(close.maxX(), 400 - 16, 0.01);
    EXPECT_NEAR(text.minX(), 16, 0.01);
    EXPECT_NEAR(text.minY() - close.maxY(), 10, 0.01);
}

TEST(ErrorPopoverView, TakingTheCardAwayEmptiesTheMessage) {
    auto message = std::make_shared<std::string>("Gone soon");
    const auto card = [&](bool shown) {
        return ui::VStack(
            {ui::Conditional(shown, View(ErrorPopoverView{bindTo(message)}), View())});
    };
    Host host(card(true), {400, 200});
    EXPECT_EQ(*message, "Gone soon") << "shown: kept";
    host.host.setRootView(card(false).environmentObject(host.env));
    host.settle();
    EXPECT_EQ(*message, "");
}

} // namespace
} // namespace kelvara::testing
