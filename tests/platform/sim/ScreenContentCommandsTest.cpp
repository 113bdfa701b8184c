/*
 * Checks the console commands that put content on screen: opening, moving and closing another
 * application's windows, and setting a display's wallpaper. Content is a colour or a PNG file.
 * Pixels are read back the way capture sees them, at scale 1, from a 400 x 300 display with no
 * menu bar. A helper writes PNG files that hold only a header, so oversized pictures can be shown
 * to be refused from the header alone.
 */
#include "platform/render/Image.hpp"
#include "platform/sim/Console.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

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

// The first bytes of a PNG file, its signature and header, claiming a picture of that size;
// nothing of the picture follows.
std::string pngHeaderClaiming(uint32_t width, uint32_t height) {
    // Four bytes, most significant first, as PNG stores lengths and sizes.
    const auto bigEndian = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // Eight bits of red, green and blue, not interlaced.
    const std::string chunk =
        "IHDR" + bigEndian(width) + bigEndian(height) + std::string("\x08\x02\0\0\0", 5);
    // A bitwise CRC-32 over the chunk type and data, as every PNG chunk carries: it starts from
    // all ones and is complemented when written.
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : chunk) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    // 13 is the length of the IHDR data: 4 bytes of width, 4 of height and 5 single-byte fields.
    return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + chunk + bigEndian(~crc);
}

TEST_F(ScreenContentCommands, AnotherApplicationsWindowOpensMovesAndCloses) {
    const auto white = opened(console.run("open-window white width=200 height=300"));
    EXPECT_EQ(at(100, 150), kWhite);
    EXPECT_NE(at(300, 150), kWhite);
    EXPECT_EQ(console.run("move-window " + white + " 200 0"), "");
    EXPECT_NE(at(100, 150), kWhite);
    EXPECT_EQ(at(300, 150), kWhite);
    // y = 250 with height 50 fills the top 50 points in bottom-left coordinates, so in the
    // captured image, whose rows run from the top, pixel (10, 10) shows it.
    const auto dark = opened(console.run("open-window #102030 x=0 y=250 width=50 height=50"));
    EXPECT_EQ(std::stoi(dark), std::stoi(white) + 1) << "numbered in order";
    EXPECT_EQ(at(10, 10), (Pixel{0x10, 0x20, 0x30, 255})); // bottom-left y: at the top
    EXPECT_EQ(console.run("close-window " + white), "");
    EXPECT_NE(at(300, 150), kWhite);
    // A closed window's number is not reused, so closing it again reports that there is no such
    // window.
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
    // Stretched to 400 x 300, the left two of the four columns cover x below 200, so (50, 150)
    // stays full red.
    const auto window = opened(console.run("open-window " + path + " width=400 height=300"));
    EXPECT_EQ(at(50, 150).red, 255);
    EXPECT_EQ(at(300, 150).blue, 255);
    EXPECT_EQ(console.run("close-window " + window), "");

    EXPECT_EQ(console.run("wallpaper " + std::to_string(id) + " black"), "");
    EXPECT_EQ(at(200, 150), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(console.run("wallpaper " + std::to_string(id) + " " + path), "");
    EXPECT_EQ(at(50, 150).red, 255);
    // "default" restores the desktop's own wallpaper, which is not plain black.
    EXPECT_EQ(console.run("wallpaper " + std::to_string(id) + " default"), "");
    EXPECT_NE(at(200, 150), (Pixel{0, 0, 0, 255}));
}

TEST_F(ScreenContentCommands, RefusesWhatItCannotShow) {
    EXPECT_EQ(console.run("open-window mauve"),
              "open-window: CONTENT is not a colour (white, black, grey, red, green, blue or "
              "#RRGGBB) or a PNG file that can be read (got mauve)\n");
    // Five hex digits are not accepted as a colour, and the message names what was given.
    EXPECT_EQ(console.run("open-window #12345"),
              "open-window: CONTENT is not a colour (white, black, grey, red, green, blue or "
              "#RRGGBB) or a PNG file that can be read (got #12345)\n");
    EXPECT_EQ(console.run("wallpaper 999 white"),
              "wallpaper: ID is not a plugged display (got 999)\n");
    EXPECT_NE(console.run("open-window white width=0").find("width"), std::string::npos);
}

// A picture larger than the desktop could show, more than 16384 pixels a side, is refused from
// its header, before any of it is decoded, by each command that shows one; the largest it
// could show opens.
TEST_F(ScreenContentCommands, APictureLargerThanTheDesktopShowsIsRefusedFromItsHeader) {
    const std::string folder = ::testing::TempDir() + "/";
    // A real picture of exactly 16384 x 1 that must open, next to two header-only files just past
    // the limit.
    ASSERT_TRUE(render::Image(16384, 1).writePNG(folder + "widest.png"));
    std::ofstream(folder + "huge.png", std::ios::binary) << pngHeaderClaiming(20000, 20000);
    std::ofstream(folder + "wide.png", std::ios::binary) << pngHeaderClaiming(16385, 1);
    struct Case {
        std::string command; // the words before the path
        const char* file;
        const char* claimed;
    };
    for (const auto& c : {Case{"open-window", "huge.png", "20000x20000"},
                          Case{"wallpaper " + std::to_string(id), "huge.png", "20000x20000"},
                          Case{"open-window", "wide.png", "16385x1"}}) {
        // For "wallpaper ID" the expected prefix uses only the command word before the first
        // space.
        const auto answer = console.run(c.command + " " + folder + c.file);
        EXPECT_TRUE(answer.starts_with(c.command.substr(0, c.command.find(' ')) +
                                       ": CONTENT is a picture of " + c.claimed +
                                       " pixels, more than the desktop shows (16384 a side)"))
            << answer;
    }
    const auto widest = opened(console.run("open-window " + folder + "widest.png"));
    EXPECT_EQ(console.run("close-window " + widest), "");
    // The files live in gtest's shared temporary folder and are removed so that later runs start
    // clean.
    for (const char* name : {"widest.png", "huge.png", "wide.png"}) {
        std::filesystem::remove(folder + name);
    }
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
