#include "AppFixture.hpp"
#include "platform/render/Image.hpp"
#include "platform/ui/HostingView.hpp"

using namespace noctavo;
using namespace noctavo::testing;

namespace {

// The panel with two displays, drawn at 2x as its window shows it.
class PanelPicture : public TwoDisplaysPanelTest {
protected:
    platform::render::Image picture() {
        settle();
        auto hosting =
            std::dynamic_pointer_cast<platform::ui::HostingView>(bar().window()->contentView());
        return hosting->renderImage(kScale);
    }
    // A control's frame in the panel's own top-left points.
    platform::Rect inPanel(const std::string& name) {
        const auto screen = target(name);
        const auto panel = bar().window()->frame();
        return platform::Rect::make(screen.minX() - panel.minX(), panel.maxY() - screen.maxY(),
                                    screen.width(), screen.height());
    }
    platform::render::Pixel at(const platform::render::Image& image, double x, double y) {
        return image.pixel(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
    }
    static constexpr double kScale = 2;
};

struct Expected {
    const char* appearance;
    int masterRed, masterGreen, masterBlue; // the master slider's fill
    int rowGreen, rowBlue;                  // a display slider's fill (red is full)
    bool lightCard;
};

TEST_F(PanelPicture, TheLayoutAndColoursFollowTheAppearance) {
    // Independent values: darkGray (hsb 0, 0.01, 0.32) darkened by 0.15; the platform's dark
    // red (255, 69, 58) brightened by 0.1; lightOrange (hsb 0.1, 0.57, 1) and peach
    // (hsb 0.08, 0.42, 1).
    const Expected cases[] = {
        {platform::appkit::Appearance::aqua, 43, 43, 43, 197, 110, true},
        {platform::appkit::Appearance::darkAqua, 255, 95, 84, 199, 148, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appearance);
        desktop.setAppearance({c.appearance});
        advance(100);
        const auto image = picture();
        const double height = bar().window()->frame().height();
        // 250 points of content with 40 on each side.
        EXPECT_EQ(image.pixelWidth(), 330 * kScale);
        // The sliders are 200 x 22, centred in the content.
        for (const auto& name : {std::string("slider-all"), "slider-" + std::to_string(left)}) {
            const auto slider = inPanel(name);
            EXPECT_EQ(slider.minX(), 65) << name;
            EXPECT_EQ(slider.size, (platform::Size{200, 22})) << name;
        }
        EXPECT_GE(inPanel("slider-all").minY(), 20 + 10 + 24); // top padding, row padding, title
        // The card leaves 20 points on the sides and at the bottom, none at the top.
        EXPECT_EQ(at(image, 10, height / 2).alpha, 0);
        EXPECT_EQ(at(image, 320, height / 2).alpha, 0);
        EXPECT_EQ(at(image, 165, height - 10).alpha, 0);
        for (auto [x, y] :
             {std::pair{22.0, 40.0}, {308.0, 40.0}, {165.0, 1.0}, {165.0, height - 22}}) {
            EXPECT_GT(at(image, x, y).alpha, 150) << x << "," << y;
        }
        const auto card = at(image, 30, 10);
        EXPECT_EQ(card.red > 128, c.lightCard);

        const auto master = inPanel("slider-all");
        const auto fill = at(image, master.midX(), master.midY());
        EXPECT_NEAR(fill.red, c.masterRed, 3);
        EXPECT_NEAR(fill.green, c.masterGreen, 3);
        EXPECT_NEAR(fill.blue, c.masterBlue, 3);
        const auto row = inPanel("slider-" + std::to_string(right));
        const auto rowFill = at(image, row.midX(), row.midY());
        EXPECT_EQ(rowFill.red, 255);
        EXPECT_NEAR(rowFill.green, c.rowGreen, 3);
        EXPECT_NEAR(rowFill.blue, c.rowBlue, 3);
    }
}

} // namespace

namespace {

// With the icon hidden the panel opens on the pointer with its window buttons.
TEST_F(PanelPicture, TheWindowButtonsSitInTheCardsTopLeftCornerAndTheCrossShowsOnHover) {
    desktop.movePointer({720, 450});
    platform::defaults::Defaults::set(kelvara::SettingsKeys::hideMenubarIcon(), true);
    advance(20);
    ASSERT_TRUE(panelShown());
    // The card starts 20 points in from the panel's left edge and at its top; the content
    // 20 further in and 20 down. The row is padded by 4 and pulled back 8 towards the
    // corner: the close button lies 16 points inside the card's corner, 14 points wide.
    const auto close = inPanel("close");
    EXPECT_EQ(close, platform::Rect::make(20 + 16, 16, 14, 14));

    // Without the pointer on it a plain red dot, hsb (0.98, 0.82, 1), all over its middle;
    // the pointer on it brings the black cross, which crosses there.
    const auto middle = [&] {
        const auto image = picture();
        platform::render::Pixel darkest = at(image, close.midX(), close.midY());
        for (double dx = -3; dx <= 3; dx += 0.5) {
            for (double dy = -3; dy <= 3; dy += 0.5) {
                const auto pixel = at(image, close.midX() + dx, close.midY() + dy);
                if (pixel.red < darkest.red)
                    darkest = pixel;
            }
        }
        return darkest;
    };
    const auto expectRedDot = [&] {
        const auto dot = middle();
        EXPECT_NEAR(dot.red, 255, 3);
        EXPECT_NEAR(dot.green, 46, 3);
        EXPECT_NEAR(dot.blue, 71, 3);
    };
    expectRedDot();
    hover("close");
    EXPECT_LT(middle().red, 80);
    const auto panel = bar().window()->frame();
    desktop.movePointer({panel.midX(), panel.midY()});
    desktop.mouseEvent(platform::appkit::EventType::mouseMoved);
    settle();
    expectRedDot();
}

} // namespace
