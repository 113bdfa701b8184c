/*
 * Renders small view trees through ViewHost into render::Image bitmaps and checks their pixels:
 * fills, tinted symbols, text, colour schemes, colour effects, clipping, shadows, layers across
 * frames, text redrawn after a change, a zero scale, symbol lookup and PNG files. countPixels with
 * the isBlueish and isDark tests lets a check count pixels of one colour class in a region given
 * in points. Each test builds its own host, and some render it more than once to see what is kept
 * between frames.
 */
#include "platform/appkit/Color.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/render/Image.hpp"
#include "platform/render/Symbols.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"
#include "tests/support/LoggedTexts.hpp"
#include "tests/support/OwnProcess.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using render::Pixel;

// Counts the pixels of a region whose colour passes the test.
int countPixels(const render::Image& image, Rect region, const std::function<bool(Pixel)>& test) {
    // The region is in points and is turned into pixel rows and columns by the image's scale, each
    // bound truncated and the upper one excluded: at scale 2 the region (0, 20, 40, 40) covers
    // pixel x 0..79 and y 40..119.
    int count = 0;
    const double s = image.scale();
    for (int y = static_cast<int>(region.minY() * s); y < static_cast<int>(region.maxY() * s);
         ++y) {
        for (int x = static_cast<int>(region.minX() * s); x < static_cast<int>(region.maxX() * s);
             ++x) {
            // pixel takes pixel coordinates, while the tests pass points to pixelAt, which is why
            // pixelAt({60, 10}) is background even at scale 2.
            count += test(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

bool isBlueish(Pixel p) {
    // Only a nearly opaque pixel in which blue clearly dominates counts, so edge pixels blended
    // with the white background fail it.
    return p.alpha > 200 && p.blue > 200 && p.red < 80 && p.green < 80;
}
bool isDark(Pixel p) {
    // All three channels must be low, so neither the white background nor the blue tint (blue 255)
    // can pass; only the black text should.
    return p.alpha > 100 && p.red < 100 && p.green < 100 && p.blue < 100;
}

View sample() {
    // A leading column without spacing: the 40 x 20 fill at y 0..20, the 40 x 40 symbol at 20..60
    // and the 80 x 30 text at 60..90, so the widest child gives an 80 x 90 point view; the fill's
    // hex channels E4, 86, 59 are the 228, 134, 89 the test expects.
    return VStack({.alignment = HorizontalAlignment::leading, .spacing = 0},
                  {Rectangle().fill(Color::hex(0xE48659)).frame(40, 20),
                   Image::system("checkmark.circle.fill")
                       .resizable()
                       .frame(40, 40)
                       .foregroundColor(Color::rgb(0, 0, 1)),
                   Text("Hello")
                       .font(Font::system(20, FontWeight::bold))
                       .frame(80, 30, Alignment::leading())})
        .background(Color::white());
}

TEST(Render, DrawsFillsSymbolsInTheirTintAndText) {
    ViewHost host(sample());
    // The same host is rendered at both scales, so sizes in pixels double while every check in
    // points stays the same.
    for (double scale : {1.0, 2.0}) {
        const render::Image image = host.renderImage(scale);
        ASSERT_EQ(image.pixelWidth(), static_cast<int>(80 * scale));
        ASSERT_EQ(image.pixelHeight(), static_cast<int>(90 * scale));
        EXPECT_EQ(image.pixelAt({20, 10}), (Pixel{228, 134, 89, 255})) << "fill at " << scale;
        EXPECT_EQ(image.pixelAt({60, 10}), (Pixel{255, 255, 255, 255})) << "background";
        // The badge is blue around its edge and shows the white background through its mark.
        const int blue = countPixels(image, Rect::make(0, 20, 40, 40), isBlueish);
        // More than 40% of the 1600 square points of the badge, in pixels: above 640 at scale 1
        // and above 2560 at scale 2.
        EXPECT_GT(blue, 0.4 * 40 * 40 * scale * scale) << scale;
        // A symbol tinted pure blue leaves no dark pixel anywhere in its square, not even on its
        // mark.
        EXPECT_EQ(countPixels(image, Rect::make(0, 20, 40, 40), isDark), 0);
        // The point (6, 40) is near the badge's left side at its middle height (20 + 20), inside
        // its blue ring.
        EXPECT_TRUE(isBlueish(image.pixelAt({6, 40})));
        // Text: dark glyph pixels where the word is, none to the right of it.
        EXPECT_GT(countPixels(image, Rect::make(0, 60, 60, 30), isDark), 40 * scale * scale);
        // The top 60 points hold only the fill, the background and the blue badge, none of which
        // is dark.
        EXPECT_EQ(countPixels(image, Rect::make(0, 0, 80, 60), isDark), 0);
    }
}

TEST(Render, DarkAppearanceResolvesDynamicColours) {
    // lightDark gives its first colour in the light scheme and its second in the dark one, so the
    // same fill renders red, then green.
    const Color dynamic = Color::lightDark(Color::rgb(1, 0, 0), Color::rgb(0, 1, 0));
    ViewHost host(Rectangle().fill(dynamic).frame(10, 10));
    EXPECT_EQ(host.renderImage().pixel(5, 5), (Pixel{255, 0, 0, 255}));
    // The scheme set on the host applies to the renders that follow it.
    host.setColorScheme(ColorScheme::dark);
    EXPECT_EQ(host.renderImage().pixel(5, 5), (Pixel{0, 255, 0, 255}));
    // A subtree may choose its own scheme.
    ViewHost forced(Rectangle().fill(dynamic).frame(10, 10).colorScheme(ColorScheme::dark));
    EXPECT_EQ(forced.renderImage().pixel(5, 5), (Pixel{0, 255, 0, 255}));
    // An appkit colour with components 0, 0, 1, 1 converts to opaque blue.
    ViewHost layerColour(Rectangle().fill(Color::from(appkit::Color{0, 0, 1, 1})).frame(10, 10));
    EXPECT_EQ(layerColour.renderImage().pixel(5, 5), (Pixel{0, 0, 255, 255}));
}

TEST(Render, EffectsChangeTheColoursUnderThem) {
    // Each view is put in a 10 x 10 frame on a fresh host and its centre pixel is read at scale 1.
    auto pixelOf = [](View v) { return ViewHost(v.frame(10, 10)).renderImage().pixel(5, 5); };
    const View grey = Rectangle().fill(Color::gray(0.5));
    // 0.5 of 255 is 127.5, which rounds to 128.
    EXPECT_EQ(pixelOf(grey), (Pixel{128, 128, 128, 255}));
    // A brightness of 0.2 is added to each channel: 0.7 of 255 is 178.5, giving 179.
    EXPECT_EQ(pixelOf(grey.brightness(0.2)), (Pixel{179, 179, 179, 255}));
    // Contrast 2 stretches about the middle: (0.7 - 0.5) x 2 + 0.5 = 0.9, and 0.9 of 255 is 229.5,
    // giving 230.
    EXPECT_EQ(pixelOf(Rectangle().fill(Color::gray(0.7)).contrast(2)), (Pixel{230, 230, 230, 255}));
    // With saturation 0 pure red turns grey, so its red and green channels are equal.
    EXPECT_EQ(pixelOf(Rectangle().fill(Color::rgb(1, 0, 0)).saturation(0)).red,
              pixelOf(Rectangle().fill(Color::rgb(1, 0, 0)).saturation(0)).green);
    // White multiplied by (1, 0.5, 0) keeps red, halves green to 128 and drops blue.
    EXPECT_EQ(pixelOf(Rectangle().fill(Color::white()).colorMultiply(Color::rgb(1, 0.5, 0))),
              (Pixel{255, 128, 0, 255}));
    // Opacity scales alpha only: half of 255 rounds to 128, and opacity 0 leaves nothing.
    EXPECT_EQ(pixelOf(Rectangle().fill(Color::black()).opacity(0.5)).alpha, 128);
    EXPECT_EQ(pixelOf(Rectangle().fill(Color::black()).opacity(0)).alpha, 0);
}

TEST(Render, ClipsToShapesAndToStrokedPaths) {
    // A square clipped to a circle leaves its corners empty.
    ViewHost circle(Rectangle().fill(Color::black()).clipShape(Circle()).frame(20, 20));
    auto image = circle.renderImage();
    // The circle fills the 20 x 20 frame with radius 10 about (10, 10); pixel (1, 1) lies about
    // 12.7 points from the centre, outside it.
    EXPECT_EQ(image.pixel(1, 1).alpha, 0);
    EXPECT_EQ(image.pixel(10, 10).alpha, 255);
    // Clipped to a dashed stroke along the middle: dashes and gaps alternate.
    Path line;
    line.move({0, 5});
    line.addLine({40, 5});
    StrokeStyle dashes;
    dashes.lineWidth = 4;
    // A 4-wide stroke at y 5 covers y 3..7, and the dash pattern draws 9 points then skips 1, so
    // the first gap covers x 9..10.
    dashes.dash = {9, 1};
    ViewHost dashed(Rectangle()
                        .fill(Color::black())
                        .clipShape(PathShape(line).strokedPath(dashes))
                        .frame(40, 10));
    image = dashed.renderImage();
    EXPECT_EQ(image.pixel(4, 5).alpha, 255);
    EXPECT_EQ(image.pixel(9, 5).alpha, 0) << "the gap between the first two dashes";
    EXPECT_EQ(image.pixel(4, 1).alpha, 0) << "above the stroke";
}

TEST(Render, ShadowFallsBelowItsView) {
    ViewHost host(
        Rectangle().fill(Color::white()).frame(20, 20).shadow(Color::black(), 4, 0, 6).padding(20));
    const auto image = host.renderImage();
    // Row 44 is below the square's bottom edge at 40 but inside the moved shadow.
    EXPECT_GT(image.pixel(30, 44).alpha, 60) << "under the bottom edge";
    // Row 12 is 8 points above the top edge, beyond the blur radius.
    EXPECT_EQ(image.pixel(30, 12).alpha, 0) << "well above the top edge";
}

TEST(Render, ASharpShadowCoversExactlyItsOffsetArea) {
    ViewHost host(Rectangle()
                      .fill(Color::white())
                      .frame(20, 20)
                      .shadow(Color::black(), 0.1, 0, 6)
                      .padding(20));
    // With a blur of 0.1 the shadow is the square moved 6 down: x 20..40, y 26..46.
    const auto image = host.renderImage();
    EXPECT_GT(image.pixel(21, 44).alpha, 200) << "left end of the shadow under the view";
    EXPECT_GT(image.pixel(38, 44).alpha, 200) << "right end of the shadow under the view";
    // Column 18 is left of x 20 and row 48 is below y 46, so both stay empty.
    EXPECT_EQ(image.pixel(18, 44).alpha, 0) << "left of the shadow";
    EXPECT_EQ(image.pixel(30, 48).alpha, 0) << "below the shadow";
}

// Layers inside layers, moved and scaled, at 2x: each lands where its content would have
// been drawn without it, in every frame (layers draw on surfaces kept between frames).
TEST(Render, NestedLayersLandWhereTheirContentIsDrawnFrameAfterFrame) {
    ViewHost host(VStack({.spacing = 0}, {Rectangle().fill(Color::clear()).frame(60, 13),
                                          Rectangle()
                                              .fill(Color::rgb(0, 0, 1))
                                              .frame(20, 10)
                                              .opacity(0.5)
                                              .offset(5, 0)
                                              .shadow(Color::black(), 0.1, 0, 5)
                                              .scaleEffect(2),
                                          Rectangle().fill(Color::clear()).frame(60, 30)}));
    // Three frames in a row: surfaces kept between frames must land in the same place each time.
    for (int frame = 0; frame < 3; ++frame) {
        const auto image = host.renderImage(2);
        // A 60-point-wide column at scale 2 is 120 pixels wide.
        ASSERT_EQ(image.pixelWidth(), 120);
        // The 20 x 10 frame at (20, 13), moved 5 right and scaled twice about (30, 18): it
        // covers x 20..60, y 8..28; its half-opaque sharp shadow lies 10 points lower.
        EXPECT_EQ(image.pixelAt({40, 12}), (Pixel{0, 0, 255, 128})) << "the view alone";
        // The view spans y 8..28 and its shadow y 18..38, so y 23 has both: half blue over half
        // black gives alpha 0.5 + 0.5 x 0.5 = 0.75, about 191, and blue 0.5 / 0.75 of 255, about
        // 170, as the pixels are not premultiplied.
        const Pixel both = image.pixelAt({40, 23});
        EXPECT_NEAR(both.alpha, 191, 2) << "half blue over half black";
        EXPECT_NEAR(both.blue, 170, 3);
        EXPECT_EQ(image.pixelAt({40, 33}), (Pixel{0, 0, 0, 128})) << "the shadow alone";
        EXPECT_EQ(image.pixelAt({40, 5}).alpha, 0) << "above it";
        EXPECT_EQ(image.pixelAt({40, 40}).alpha, 0) << "below the shadow";
        EXPECT_EQ(image.pixelAt({15, 23}).alpha, 0) << "left of it";
    }
}

// A text node keeps its layout between frames; new text in the same frame is drawn anew.
TEST(Render, ChangedTextIsDrawnAnewInTheSameFrame) {
    auto label = [](const std::string& text) {
        return Text(text).font(Font::system(20)).frame(60, 30, Alignment::leading());
    };
    ViewHost host(label("l"));
    // The narrow "l" image is kept to prove below that it really drew glyphs.
    const auto narrow = host.renderImage();
    // The second render of the same root draws the same narrow glyph, so x 15..60 stays empty.
    EXPECT_EQ(countPixels(host.renderImage(), Rect::make(15, 0, 45, 30), isDark), 0)
        << "drawn again from the kept layout, still narrow";
    // A new root in place of the old one must be laid out again before drawing, or the wide text
    // would be cut to the narrow layout.
    host.setRootView(label("WWW"));
    const auto wide = host.renderImage();
    EXPECT_GT(countPixels(wide, Rect::make(15, 0, 45, 30), isDark), 20);
    // The narrow image had glyph pixels in its first 15 points, so the empty region above was not
    // a blank render.
    EXPECT_GT(countPixels(narrow, Rect::make(0, 0, 15, 30), isDark), 5);
}

TEST(Render, AViewScaledToNothingDoesNotStopTheDrawingAfterIt) {
    // The first square is scaled to nothing at x 0..10 and the second follows at x 10..20.
    ViewHost host(
        HStack({.spacing = 0}, {Rectangle().fill(Color::black()).frame(10, 10).scaleEffect(0),
                                Rectangle().fill(Color::black()).frame(10, 10)}));
    const auto image = host.renderImage();
    EXPECT_EQ(image.pixel(5, 5).alpha, 0);
    // The second square still draws fully after the empty one.
    EXPECT_EQ(image.pixel(15, 5), (Pixel{0, 0, 0, 255}));
}

// An unknown name is logged once in a process: the test is a process of its own.
TEST(Render, UnknownSymbolDrawsNothingAndIsLoggedOnce) {
    testsupport::inProcessOfItsOwn([] {
        // Clearing the captured log first makes the count below see only this test's messages.
        log::SystemLog::shared().clearCaptured();
        ViewHost host(Image::system("no.such.symbol")
                          .resizable()
                          .frame(10, 10)
                          .foregroundColor(Color::black()));
        const auto image = host.renderImage();
        // A second render of the same host must not log the unknown name again.
        host.renderImage();
        // Every pixel of the frame is fully transparent: nothing is drawn in place of the missing
        // symbol.
        EXPECT_EQ(countPixels(image, Rect::make(0, 0, 10, 10), [](Pixel p) { return p.alpha > 0; }),
                  0);
        const auto logged = testsupport::loggedTexts();
        EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                                [](const std::string& text) {
                                    return text.find("no.such.symbol") != std::string::npos;
                                }),
                  1);
    });
}

TEST(Render, EveryCatalogueSymbolDrawsSomething) {
    // Each catalogue symbol is drawn black at 24 x 24 points and scale 2, 2304 pixels, and must
    // have more than 20 mostly opaque ones.
    for (const auto& name : render::Symbols::names()) {
        ViewHost host(
            Image::system(name).resizable().frame(24, 24).foregroundColor(Color::black()));
        const auto image = host.renderImage(2);
        EXPECT_GT(
            countPixels(image, Rect::make(0, 0, 24, 24), [](Pixel p) { return p.alpha > 128; }), 20)
            << name;
    }
    // These names must be in the catalogue whatever else it holds.
    for (const char* needed :
         {"sun.max", "sun.max.fill", "gear", "circle", "checkmark.circle.fill",
          "checkmark.square.fill", "square", "xmark", "xmark.circle.fill", "plus", "minus",
          "arrowtriangle.up.fill", "arrowtriangle.down.circle.fill"}) {
        EXPECT_TRUE(render::Symbols::exists(needed)) << needed;
    }
}

TEST(Render, WritesAndReadsPNG) {
    ViewHost host(Rectangle().fill(Color::rgb(0, 1, 0)).frame(4, 3));
    const auto image = host.renderImage();
    // TempDir gives googletest's scratch directory, so the file does not land among the sources.
    const std::string path = ::testing::TempDir() + "/render-test.png";
    ASSERT_TRUE(image.writePNG(path));
    const auto read = render::Image::readPNG(path);
    // readPNG gives an empty optional when the file cannot be read, so the checks below would fail
    // to run without it.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->pixelWidth(), 4);
    // Pixel (2, 2) is inside the 4 x 3 image and must come back as the opaque green written.
    EXPECT_EQ(read->pixel(2, 2), (Pixel{0, 255, 0, 255}));
}

} // namespace
} // namespace platform::ui
