#include "platform/sim/DesktopPicture.hpp"

#include "platform/appkit/Window.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/UI.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace platform::sim {
namespace {

using render::Image;
using render::Pixel;

// Two displays side by side, 400 x 300 each.
class DesktopPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        DisplaySetup a;
        a.size = {400, 300};
        a.serial = 1;
        left = SimulatedDesktop::shared().plugDisplay(a);
        DisplaySetup b = a;
        b.serial = 2;
        b.position = Point{400, 0};
        right = SimulatedDesktop::shared().plugDisplay(b);
        runtime::ExecutorDriver::shared().runUntilIdle();
        // The same wallpaper on both, so that only gamma tells them apart.
        Image grey(40, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                grey.setPixel(x, y, {200, 160, 120, 255});
        DesktopPicture::setWallpaper(left, grey);
        DesktopPicture::setWallpaper(right, grey);
    }
    void TearDown() override {
        DesktopPicture::setWallpaper(left, std::nullopt);
        DesktopPicture::setWallpaper(right, std::nullopt);
    }

    void scaleGamma(displays::DisplayID id, float factor) {
        auto& services = displays::DisplayServices::shared();
        std::vector<float> r(1024), g(1024), b(1024);
        uint32_t n = 0;
        ASSERT_EQ(services.getTransferTable(id, 1024, r.data(), g.data(), b.data(), n),
                  displays::DisplayError::success);
        for (uint32_t i = 0; i < n; ++i) {
            r[i] *= factor;
            g[i] *= factor;
            b[i] *= factor;
        }
        services.setTransferTable(id, n, r.data(), g.data(), b.data());
    }

    // A straight table scaled by the factor.
    void setLinearGamma(displays::DisplayID id, float factor) {
        std::vector<float> table(256);
        for (size_t i = 0; i < table.size(); ++i) {
            table[i] = factor * static_cast<float>(i) / 255.0f;
        }
        displays::DisplayServices::shared().setTransferTable(id, 256, table.data(), table.data(),
                                                             table.data());
    }

    displays::DisplayID left = 0, right = 0;
};

int brightness(Pixel p) {
    return p.red + p.green + p.blue;
}

TEST_F(DesktopPictureTest, ADisplayWithItsGammaScaledToHalfShowsDarker) {
    Image before = DesktopPicture::render();
    ASSERT_EQ(before.pixelWidth(), 800);
    ASSERT_EQ(before.pixelHeight(), 300);
    scaleGamma(right, 0.5f);
    Image after = DesktopPicture::render();
    // Each display has its own calibrated table: the dimmed one shows half of what it
    // showed before, the other one is unchanged.
    EXPECT_EQ(after.pixel(100, 150), before.pixel(100, 150));
    EXPECT_NEAR(brightness(after.pixel(600, 150)), brightness(before.pixel(600, 150)) / 2.0, 6);
    EXPECT_LT(brightness(after.pixel(600, 150)), brightness(after.pixel(100, 150)) * 0.6);
    const std::string path = ::testing::TempDir() + "/desktop.png";
    ASSERT_TRUE(DesktopPicture::writePNG(path));
    auto read = Image::readPNG(path);
    ASSERT_TRUE(read);
    EXPECT_LT(brightness(read->pixel(600, 150)), brightness(read->pixel(100, 150)));
}

TEST_F(DesktopPictureTest, WindowsAreCompositedByOrderAndOpacityBeforeTheGamma) {
    auto window =
        std::make_shared<appkit::Window>(Rect::make(0, 0, 100, 100), appkit::StyleMask::borderless);
    window->setContentViewController(std::make_shared<ui::HostingController>(
        ui::Rectangle().fill(ui::Color::rgb(1, 0, 0)).frame(100, 100)));
    window->setFrameOrigin({450, 150}); // bottom-left: its top is 50 points below the top edge
    window->orderFrontRegardless();
    auto shade =
        std::make_shared<appkit::Window>(Rect::make(0, 0, 50, 50), appkit::StyleMask::borderless);
    shade->setBackgroundColor(appkit::Color::black());
    shade->setAlphaValue(0.5);
    shade->setFrameOrigin({450, 150});
    shade->setLevel(appkit::WindowLevel::floating);
    shade->orderFrontRegardless();
    setLinearGamma(right, 0.5f);
    const Image picture = DesktopPicture::render(2);
    // The red window, at half gamma: about half red.
    const Pixel red = picture.pixelAt({520, 80});
    EXPECT_NEAR(red.red, 128, 8);
    EXPECT_LT(red.green, 10);
    // Under the half-opaque black shade: a quarter.
    const Pixel shaded = picture.pixelAt({470, 130});
    EXPECT_NEAR(shaded.red, 64, 8);
    window->orderOut();
    shade->orderOut();
}

} // namespace
} // namespace platform::sim
