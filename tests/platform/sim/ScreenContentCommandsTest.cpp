#include "platform/render/Image.hpp"
#include "platform/sim/Console.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace platform::sim {
namespace {

using render::Pixel;

// A 400 x 300 display without a menu bar, whose screen is read as capture sees it.
class ScreenContentCommands : public ::testing::Test {
protected:
    void SetUp() override {
        DisplaySetup spec;
        spec.size = {400, 300};
        spec.menuBarHeight = 0;
        id = SimulatedDesktop::shared().plugDisplay(spec);
    }
    Pixel at(int x, int y) { return DesktopPicture::captureDisplay(id, 1).pixel(x, y); }
    // The number of the window an open-window line answered with.
    static std::string opened(const std::string& answer) {
        EXPECT_TRUE(answer.starts_with("window ") && answer.ends_with("\n")) << answer;
        return answer.substr(7, answer.size() - 8);
    }

    const testsupport::DesktopScope scope;
    std::istringstream in;
    std::ostringstream out;
    Console console{in, out};
    displays::DisplayID id = 0;
};

const Pixel kWhite{255, 255, 255, 255};

TEST_F(ScreenContentCommands, AnotherApplicationsWindowOpensMovesAndCloses) {
    const auto white = opened(console.run("open-window white width=200 height=300"));
    EXPECT_EQ(at(100, 150), kWhite);
    EXPECT_NE(at(300, 150), kWhite);
    EXPECT_EQ(console.run("move-window " + white + " 200 0"), "");
    EXPECT_NE(at(100, 150), kWhite);
    EXPECT_EQ(at(300, 150), kWhite);
    const auto dark = opened(console.run("open-window #102030 x=0 y=250 width=50 height=50"));
    EXPECT_EQ(std::stoi(dark), std::stoi(white) + 1) << "numbered in order";
    EXPECT_EQ(at(10, 10), (Pixel{0x10, 0x20, 0x30, 255})); // bottom-left y: at the top
    EXPECT_EQ(console.run("close-window " + white), "");
    EXPECT_NE(at(300, 150), kWhite);
    EXPECT_EQ(console.run("close-window " + white), "close-window: no window " + white + "\n");
    const auto unknown = std::to_string(std::stoi(dark) + 1);
    EXPECT_EQ(console.run("move-window " + unknown + " 0 0"),
              "move-window: no window " + unknown + "\n");
    EXPECT_EQ(console.run("close-window " + dark), "");
}

TEST_F(ScreenContentCommands, AWindowOrAWallpaperShowsAPicture) {
    // Red on the left half, blue on the right, scaled up smoothly.
    render::Image checker(4, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            checker.setPixel(x, y, x < 2 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255});
        }
    }
    const std::string path = ::testing::TempDir() + "/checker.png";
    ASSERT_TRUE(checker.writePNG(path));
    const auto window = opened(console.run("open-window " + path + " width=400 height=300"));
    EXPECT_EQ(at(50, 150).red, 255);
    EXPECT_EQ(at(300, 150).blue, 255);
    EXPECT_EQ(console.run("close-window " + window), "");

    EXPECT_EQ(console.run("wallpaper " + std::to_string(id) + " black"), "");
    EXPECT_EQ(at(200, 150), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(console.run("wallpaper " + std::to_string(id) + " " + path), "");
    EXPECT_EQ(at(50, 150).red, 255);
    EXPECT_EQ(console.run("wallpaper " + std::to_string(id) + " default"), "");
    EXPECT_NE(at(200, 150), (Pixel{0, 0, 0, 255}));
}

TEST_F(ScreenContentCommands, RefusesWhatItCannotShow) {
    EXPECT_EQ(console.run("open-window mauve"),
              "open-window: CONTENT is not a colour (white, black, grey, red, green, blue or "
              "#RRGGBB) or a PNG file that can be read (got mauve)\n");
    EXPECT_EQ(console.run("open-window #12345"),
              "open-window: CONTENT is not a colour (white, black, grey, red, green, blue or "
              "#RRGGBB) or a PNG file that can be read (got #12345)\n");
    EXPECT_EQ(console.run("wallpaper 999 white"),
              "wallpaper: ID is not a plugged display (got 999)\n");
    EXPECT_NE(console.run("open-window white width=0").find("width"), std::string::npos);
}

TEST(ScreenContentCommandsHelp, EachCommandIsListed) {
    std::istringstream in;
    std::ostringstream out;
    Console console{in, out};
    const auto help = console.run("help");
    for (const char* name :
         {"open-window CONTENT", "move-window N X Y", "close-window N", "wallpaper ID CONTENT"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}

} // namespace
} // namespace platform::sim
