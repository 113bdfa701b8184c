#include "platform/sim/DesktopPicture.hpp"

#include "platform/appkit/Window.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/render/PixelMemory.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/OtherWindows.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/PlatformView.hpp"
#include "platform/ui/UI.hpp"
#include "platform/ui/VisualEffectView.hpp"
#include "tests/platform/render/SamePixels.hpp"
#include "tests/platform/render/SolidImage.hpp"
#include "tests/platform/sim/LinearGamma.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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
        const Image grey = render::solidImage(40, 30, {200, 160, 120, 255});
        DesktopPicture::setWallpaper(left, grey);
        DesktopPicture::setWallpaper(right, grey);
    }
    void TearDown() override {
        DesktopPicture::setWallpaper(left, std::nullopt);
        DesktopPicture::setWallpaper(right, std::nullopt);
        // The next case plugs its own, with the tables they come with.
        SimulatedDesktop::shared().unplugDisplay(left);
        SimulatedDesktop::shared().unplugDisplay(right);
        runtime::ExecutorDriver::shared().runUntilIdle();
    }

    // A third display, 200 x 100 at the right of the two, lower than they are: the picture
    // holds an area no screen covers beneath it.
    displays::DisplayID plugSmallDisplayBesideThem() {
        DisplaySetup small;
        small.size = {200, 100};
        small.serial = 3;
        small.position = Point{800, 0};
        const auto id = SimulatedDesktop::shared().plugDisplay(small);
        runtime::ExecutorDriver::shared().runUntilIdle();
        return id;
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

// What stands at a picture's path and is not a regular file is neither written into, nor
// waited on, nor removed: a FIFO with a reader (which an ordinary open would pour the picture
// into) and a folder.
TEST_F(DesktopPictureTest, APictureGoesIntoNothingButARegularFile) {
    const std::string fifo = ::testing::TempDir() + "/fifo.png";
    const std::string folder = ::testing::TempDir() + "/folder.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const runtime::FileDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    for (const auto& path : {fifo, folder}) {
        std::string why;
        EXPECT_FALSE(DesktopPicture::writePNG(path, 1, &why)) << path;
        EXPECT_NE(why, "") << path;
    }
    char byte = 0;
    EXPECT_EQ(::read(reader.get(), &byte, 1), 0) << "nothing went into the FIFO";
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::filesystem::remove(fifo);
    std::filesystem::remove(folder);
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

// A part of the desktop drawn alone matches the whole picture there, pixel for pixel: the
// wallpapers of both screens, a window across them and each display's own gamma.
TEST_F(DesktopPictureTest, ARegionShowsWhatTheWholePictureShowsThere) {
    DesktopPicture::setWallpaper(left, std::nullopt);
    DesktopPicture::setWallpaper(right, std::nullopt);
    setLinearGamma(left, 0.5f);
    auto window =
        std::make_shared<appkit::Window>(Rect::make(0, 0, 80, 60), appkit::StyleMask::borderless);
    window->setContentViewController(std::make_shared<ui::HostingController>(
        ui::Circle().fill(ui::Color::rgb(0, 0, 1).opacity(0.5)).frame(80, 60)));
    window->setFrameOrigin({360, 100}); // top-left: 140 to 200 points down, across both screens
    window->orderFrontRegardless();
    const Image whole = DesktopPicture::render(2);
    const Image region = DesktopPicture::renderRegion(Rect::make(340, 60, 120, 160), 2);
    ASSERT_EQ(region.pixelWidth(), 240);
    ASSERT_EQ(region.pixelHeight(), 320);
    int differing = 0;
    for (int y = 0; y < region.pixelHeight(); ++y)
        for (int x = 0; x < region.pixelWidth(); ++x)
            differing += region.pixel(x, y) == whole.pixel(680 + x, 120 + y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_NE(region.pixelAt({40, 110}), region.pixelAt({80, 110})) << "each screen's gamma";
    window->orderOut();
}

// Through an independent reading of the table: the value's place among the entries, and the
// straight line between the two entries around it.
uint8_t throughTable(uint8_t value, const std::vector<float>& table) {
    const double position = value / 255.0 * (table.size() - 1);
    const size_t i = std::min(static_cast<size_t>(position), table.size() - 2);
    const double out = table[i] + (table[i + 1] - table[i]) * (position - i);
    return static_cast<uint8_t>(std::lround(std::clamp(out, 0.0, 1.0) * 255));
}

TEST(DesktopPictureGamma, EachChannelGoesThroughItsOwnInterpolatedTable) {
    std::vector<float> red(1024), green(1024), blue(1024);
    for (size_t i = 0; i < red.size(); ++i) {
        const float x = static_cast<float>(i) / 1023.0f;
        red[i] = x * x;
        green[i] = std::sqrt(x);
        blue[i] = 0.2f + 0.5f * x;
    }
    // Runs of one colour broken by others, and a half-transparent pixel, in the first row;
    // the second row lies outside the region.
    const Pixel a{200, 100, 30, 255}, b{10, 250, 128, 255}, c{90, 60, 30, 128};
    const std::vector<Pixel> first{a, a, a, b, a, c, a, a};
    Image picture(8, 2);
    for (int x = 0; x < 8; ++x) {
        picture.setPixel(x, 0, first[x]);
        picture.setPixel(x, 1, a);
    }
    const Pixel stored = picture.pixel(5, 0); // c as it is kept
    DesktopPicture::applyGamma(picture, Rect::make(0, 0, 8, 1), red.data(), green.data(),
                               blue.data(), 1024);
    for (int x = 0; x < 8; ++x) {
        const Pixel in = x == 5 ? stored : first[x];
        const Pixel expected{throughTable(in.red, red), throughTable(in.green, green),
                             throughTable(in.blue, blue), 255};
        EXPECT_EQ(picture.pixel(x, 0), expected) << "pixel " << x;
        EXPECT_EQ(picture.pixel(x, 1), a) << "outside the region: pixel " << x;
    }
}

// Every value of each channel, at every place within a block of sixteen pixels, in rows
// whose region starts and ends off a block's edge; a translucent pixel in some blocks. Each
// channel through a table of its own, and all through one table.
TEST(DesktopPictureGamma, EveryValueAtEveryPlaceGoesThroughItsChannelsTable) {
    std::vector<float> falling(256), cubic(256), low(256);
    for (size_t i = 0; i < falling.size(); ++i) {
        const float x = static_cast<float>(i) / 255.0f;
        falling[i] = 1 - x;
        cubic[i] = x * x * x;
        low[i] = 0.1f + 0.3f * x;
    }
    const struct {
        const char* name;
        const std::vector<float>&red, &green, &blue;
    } cases[] = {{"a table per channel", falling, cubic, low}, {"one table", low, low, low}};
    constexpr int width = 16 * 5 + 3, height = 8;
    for (const auto& c : cases) {
        Image picture(width, height);
        std::vector<Pixel> before;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int i = y * width + x;
                const bool translucent = x == 40 && y % 3 == 0;
                picture.setPixel(x, y,
                                 {static_cast<uint8_t>(i % 256), static_cast<uint8_t>(i * 7 % 256),
                                  static_cast<uint8_t>(i * 13 % 256),
                                  static_cast<uint8_t>(translucent ? 100 : 255)});
                before.push_back(picture.pixel(x, y));
            }
        }
        DesktopPicture::applyGamma(picture, Rect::make(1, 0, width - 2, height), c.red.data(),
                                   c.green.data(), c.blue.data(), 256);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Pixel in = before[static_cast<size_t>(y * width + x)];
                const bool inside = x >= 1 && x < width - 1;
                const Pixel expected =
                    inside ? Pixel{throughTable(in.red, c.red), throughTable(in.green, c.green),
                                   throughTable(in.blue, c.blue), 255}
                           : in;
                if (picture.pixel(x, y) != expected && ++wrong <= 3) {
                    ADD_FAILURE() << c.name << ": pixel " << x << ", " << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(DesktopPictureGamma, RegionsBeyondThePictureAreCutToIt) {
    const std::vector<float> half{0.0f, 0.5f};
    Image picture = render::solidImage(4, 4, {255, 255, 255, 255});
    DesktopPicture::applyGamma(picture, Rect::make(1e12, 0, 5e12, 4), half.data(), half.data(),
                               half.data(), 2);
    EXPECT_EQ(picture.pixel(3, 3).red, 255) << "a region to the far right touches nothing";
    DesktopPicture::applyGamma(picture, Rect::make(-3e12, -3e12, 6e12, 6e12), half.data(),
                               half.data(), half.data(), 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(picture.pixel(x, y).red, 128);
}

TEST_F(DesktopPictureTest, GeneratedWallpapersFillTheirScreensAsDrawnAndEveryPixelIsOpaque) {
    DesktopPicture::setWallpaper(left, std::nullopt);
    DesktopPicture::setWallpaper(right, std::nullopt);
    setLinearGamma(left, 1);
    setLinearGamma(right, 1);
    const Image picture = DesktopPicture::render(2);
    ASSERT_EQ(picture.pixelWidth(), 1600);
    const Image leftPaper = DesktopPicture::wallpaper(left, {400, 300}, 2);
    const Image rightPaper = DesktopPicture::wallpaper(right, {400, 300}, 2);
    // Below the menu bar, which covers the top of the primary screen.
    for (int y : {60, 61, 250, 431, 599}) {
        for (int x : {0, 1, 377, 799}) {
            EXPECT_EQ(picture.pixel(x, y), leftPaper.pixel(x, y)) << x << ", " << y;
            EXPECT_EQ(picture.pixel(800 + x, y), rightPaper.pixel(x, y)) << 800 + x << ", " << y;
        }
    }
    int translucent = 0;
    for (int y = 0; y < picture.pixelHeight(); ++y)
        for (int x = 0; x < picture.pixelWidth(); ++x)
            translucent += picture.pixel(x, y).alpha != 255 ? 1 : 0;
    EXPECT_EQ(translucent, 0);
}

TEST_F(DesktopPictureTest, WhatNoScreenCoversIsBlack) {
    const auto third = plugSmallDisplayBesideThem();
    const Image picture = DesktopPicture::render();
    ASSERT_EQ(picture.pixelWidth(), 1000);
    EXPECT_EQ(picture.pixel(900, 200), (Pixel{0, 0, 0, 255}));
    EXPECT_NE(picture.pixel(900, 50), (Pixel{0, 0, 0, 255})) << "the small screen itself";
    SimulatedDesktop::shared().unplugDisplay(third);
}

// A picture is drawn in the memory of the one let go before it, where that is kept: at a
// scale that leaves the picture's last column partly off the desktop, nothing of the earlier
// picture shows through the black there.
TEST_F(DesktopPictureTest, NothingOfAnEarlierPictureShowsWhereNoScreenIs) {
    const auto third = plugSmallDisplayBesideThem();
    {
        // 1400 x 420: wallpaper where the next picture's last column lies in memory
        const Image covered = DesktopPicture::render(1.4);
    }
    ASSERT_GT(render::PixelMemory::shared().keptBytes(), 0u);
    const Image picture = DesktopPicture::render(1.0005); // 1000.5 x 300.15 pixels
    ASSERT_EQ(picture.pixelWidth(), 1001);
    const Pixel halfCovered = picture.pixel(1000, 200);
    EXPECT_EQ(halfCovered, (Pixel{0, 0, 0, halfCovered.alpha}));
    EXPECT_GT(halfCovered.alpha, 0);
    SimulatedDesktop::shared().unplugDisplay(third);
}

// The memory a picture leaves for the next one serves a picture taken right after it, and goes
// back once the main queue has run dry: the program at rest holds what it held before.
TEST_F(DesktopPictureTest, APicturesMemoryIsGivenBackWhenTheProgramGoesIdle) {
    auto& driver = runtime::ExecutorDriver::shared();
    const auto bytesInUse = [] {
        const auto info = mallinfo2();
        return static_cast<long long>(info.uordblks + info.hblkhd);
    };
    driver.runUntilIdle();
    const long long before = bytesInUse();
    const uint32_t* firstPixels = nullptr;
    {
        const Image large = DesktopPicture::render(3); // 2400 x 900 pixels
        firstPixels = large.row(0);
    }
    {
        const Image next = DesktopPicture::render(3);
        EXPECT_EQ(next.row(0), firstPixels) << "drawn in the memory of the one before";
    }
    EXPECT_GT(render::PixelMemory::shared().keptBytes(), 0u);
    driver.runUntilIdle();
    EXPECT_EQ(render::PixelMemory::shared().keptBytes(), 0u);
    EXPECT_LT(bytesInUse() - before, 1 << 20) << "the picture's 8.6 MB are back";
}

TEST_F(DesktopPictureTest, APictureTooLargeToMakeIsRefusedWithTheReason) {
    const std::string path = ::testing::TempDir() + "/too-large.png";
    std::remove(path.c_str());
    std::string error;
    // 800 points at 41x would be 32800 pixels across: more than an image can hold.
    EXPECT_FALSE(DesktopPicture::writePNG(path, 41, &error));
    EXPECT_NE(error.find("32800 x 12300"), std::string::npos) << error;
    EXPECT_FALSE(std::ifstream(path).good()) << "no file is left behind";
    EXPECT_FALSE(DesktopPicture::render(41).isValid());
    EXPECT_TRUE(DesktopPicture::writePNG(path, 1, &error)) << "an ordinary size still works";
}

// A window of the given frame (bottom-left global) showing a view tree at its size, in front.
std::shared_ptr<appkit::Window> showWindow(Rect frame, ui::View content) {
    auto window =
        std::make_shared<appkit::Window>(Rect{{0, 0}, frame.size}, appkit::StyleMask::borderless);
    window->setContentViewController(std::make_shared<ui::HostingController>(
        std::move(content).frame(frame.size.width, frame.size.height)));
    window->setFrameOrigin(frame.origin);
    window->orderFrontRegardless();
    return window;
}

// The platform's material, blurring what lies behind the window.
struct BehindWindowMaterial {
    struct Coordinator {};
    std::shared_ptr<Coordinator> makeCoordinator() const { return std::make_shared<Coordinator>(); }
    std::shared_ptr<ui::PlatformView> makeView(Coordinator&) const {
        return std::make_shared<ui::VisualEffectView>();
    }
    void updateView(ui::PlatformView&, Coordinator&) const {}
};

// Black and white rows six points high, which a blur must read across to come out grey.
ui::View stripes(int count) {
    std::vector<ui::View> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(ui::Rectangle().fill(ui::Color::gray(i % 2)).frame(301, 6));
    }
    return ui::VStack(ui::VStackOptions{.spacing = 0}, std::move(rows));
}

// Windows over both displays: an opaque one, a half-transparent one across the two, and on
// the left one, tall enough to meet any band of rows the picture is drawn in, a material
// with text that reads the desktop behind it (stripes). (Capture, which sees one display,
// would cut a material across two short of what it blurs.)
std::vector<std::shared_ptr<appkit::Window>> windowsOverBothDisplays() {
    std::vector<std::shared_ptr<appkit::Window>> windows;
    windows.push_back(showWindow(Rect::make(600, 30, 90, 70),
                                 ui::Rectangle().fill(ui::Color::rgb(0.2, 0.6, 0.9))));
    auto shade = showWindow(Rect::make(330, 170, 140, 60),
                            ui::Rectangle().fill(ui::Color::rgb(0.9, 0.3, 0.1)));
    shade->setAlphaValue(0.5);
    windows.push_back(shade);
    windows.push_back(showWindow(Rect::make(50.5, 20.25, 301, 240), stripes(40)));
    windows.push_back(showWindow(
        Rect::make(50.5, 20.25, 301, 240),
        ui::ZStack({ui::Representable(BehindWindowMaterial{}), ui::Text("Brightness")})));
    runtime::ExecutorDriver::shared().runUntilIdle();
    return windows;
}

void orderOut(const std::vector<std::shared_ptr<appkit::Window>>& windows) {
    for (const auto& window : windows) {
        window->orderOut();
    }
}

struct Curves {
    std::vector<float> red, green, blue;
};

Curves curves(const std::function<float(float)>& red, const std::function<float(float)>& green,
              const std::function<float(float)>& blue) {
    Curves c;
    for (int i = 0; i < 256; ++i) {
        const float x = static_cast<float>(i) / 255.0f;
        c.red.push_back(red(x));
        c.green.push_back(green(x));
        c.blue.push_back(blue(x));
    }
    return c;
}

// Every pixel of what a display shows is what capture sees of it (before the table), through
// the display's table: on the wallpaper, whose colours go through the table as they are
// filled, and under and over the windows, drawn over the wallpaper as it was.
TEST_F(DesktopPictureTest, EachDisplaysTableShowsOnItsWallpaperAndOnWhatLiesOverIt) {
    DesktopPicture::setWallpaper(left, std::nullopt);
    DesktopPicture::setWallpaper(right, std::nullopt);
    const std::vector<std::pair<displays::DisplayID, Curves>> tables{
        {left, curves([](float x) { return x * x; }, [](float x) { return std::sqrt(x); },
                      [](float x) { return 0.2f + 0.5f * x; })},
        {right, curves([](float x) { return 0.5f * x; }, [](float x) { return x * x * x; },
                       [](float x) { return 1 - 0.8f * x; })},
    };
    for (const auto& [id, c] : tables) {
        displays::DisplayServices::shared().setTransferTable(id, 256, c.red.data(), c.green.data(),
                                                             c.blue.data());
    }
    const auto windows = windowsOverBothDisplays();
    for (double scale : {1.0, 1.5, 2.0}) {
        const Image picture = DesktopPicture::render(scale);
        for (size_t d = 0; d < tables.size(); ++d) {
            const auto& [id, c] = tables[d];
            const Image captured = DesktopPicture::captureDisplay(id, scale);
            const int offset = static_cast<int>(d) * captured.pixelWidth();
            int wrong = 0;
            for (int y = 0; y < captured.pixelHeight(); ++y) {
                for (int x = 0; x < captured.pixelWidth(); ++x) {
                    const Pixel seen = captured.pixel(x, y);
                    const Pixel expected{throughTable(seen.red, c.red),
                                         throughTable(seen.green, c.green),
                                         throughTable(seen.blue, c.blue), 255};
                    if (picture.pixel(offset + x, y) != expected && ++wrong <= 3) {
                        ADD_FAILURE() << "at scale " << scale << ", display " << d << ", pixel "
                                      << offset + x << ", " << y;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "at scale " << scale << ", display " << d;
        }
    }
    orderOut(windows);
}

// The file is drawn a band of rows at a time; it holds what the picture in memory holds,
// whatever lies across the bands' edges, with black where no screen is, and with pictures
// scaled onto the desktop itself (a wallpaper of the user's, another application's window).
TEST_F(DesktopPictureTest, APictureWrittenBandByBandReadsBackAsTheOneInMemory) {
    const auto third = plugSmallDisplayBesideThem();
    DesktopPicture::setWallpaper(left, std::nullopt);
    DesktopPicture::setWallpaper(right, std::nullopt);
    setLinearGamma(right, 0.7f);
    const auto windows = windowsOverBothDisplays();
    const std::string path = ::testing::TempDir() + "/banded.png";
    auto sameAsInMemory = [&](double scale) {
        if (!DesktopPicture::writePNG(path, scale)) {
            return false;
        }
        const auto read = Image::readPNG(path);
        return read && render::samePixels(DesktopPicture::render(scale).surface(), read->surface());
    };
    for (double scale : {1.5, 2.0, 3.0}) {
        EXPECT_TRUE(sameAsInMemory(scale)) << "at scale " << scale;
    }
    DesktopPicture::setWallpaper(left, render::solidImage(40, 30, {200, 160, 120, 255}));
    const int other =
        OtherWindows::shared().open(Rect::make(700, 50, 150, 150), *Image::readPNG(path, 1));
    EXPECT_TRUE(sameAsInMemory(2)) << "with pictures scaled onto the desktop";
    OtherWindows::shared().close(other);
    orderOut(windows);
    SimulatedDesktop::shared().unplugDisplay(third);
}

// Paints a red square three times the size of its own frame, around it.
class SpillingView : public appkit::View {
public:
    using appkit::View::View;
    void draw(render::Canvas& canvas, const render::Image*, Point) override {
        graphics::Path all;
        all.addRect(Rect::make(-frame().size.width, -frame().size.height, 3 * frame().size.width,
                               3 * frame().size.height));
        canvas.fill(all, {1, 0, 0, 1});
    }
};

TEST_F(DesktopPictureTest, NothingAWindowDrawsShowsOutsideItsFrame) {
    const Image without = DesktopPicture::render();
    auto window =
        std::make_shared<appkit::Window>(Rect::make(0, 0, 100, 100), appkit::StyleMask::borderless);
    window->setContentView(std::make_shared<SpillingView>(Rect::make(0, 0, 100, 100)));
    window->setFrameOrigin({100, 100}); // top-left corner at 100, 100
    window->orderFrontRegardless();
    const Image with = DesktopPicture::render();
    EXPECT_GT(with.pixel(150, 150).red, 2 * with.pixel(150, 150).green) << "inside: red";
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {99, 150}, {200, 150}, {150, 99}, {150, 200}, {20, 20}, {280, 280}}) {
        EXPECT_EQ(with.pixel(x, y), without.pixel(x, y)) << x << ", " << y;
    }
    window->orderOut();
}

} // namespace
} // namespace platform::sim
