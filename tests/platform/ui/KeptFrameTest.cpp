#include "platform/appkit/Window.hpp"
#include "platform/appkit/WindowServer.hpp"
#include "platform/reactive/Published.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/render/Image.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/OtherWindows.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/PlatformView.hpp"
#include "platform/ui/UI.hpp"
#include "platform/ui/VisualEffectView.hpp"
#include "tests/platform/sim/LinearGamma.hpp"
#include "tests/support/DesktopScope.hpp"

#include <cairo.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A host keeps its frame between draws and draws anew only what changed over it. Each test
// changes a tree drawn frame after frame, and compares the last frame with the frame of a new
// host showing the same, pixel for pixel: nothing kept may show what no longer is.
namespace platform::ui {
namespace {

using namespace std::chrono_literals;
using render::Image;

// What the trees show.
class Model : public reactive::ObservableObject {
public:
    reactive::Published<double> all{0.3, this};
    reactive::Published<double> one{0.6, this};
    reactive::Published<bool> blue{false, this};
    reactive::Published<std::string> label{"Display", this};
};

// A slider like the panel's: a track with a fill and a shadowed knob, clipped round and
// shadowed itself.
View slider(double value, const Color& fill) {
    return ZStack(Alignment::leading(), {Rectangle().fill(Color::black().opacity(0.1)),
                                         Rectangle().fill(fill).frame({.width = 10 + value * 150}),
                                         Circle()
                                             .fill(Color::white())
                                             .shadow(Color::black().opacity(0.3), 3, 0, 1)
                                             .frame(20, 20)
                                             .offset(value * 140, 0)})
        .frame(180, 20)
        .clipShape(RoundedRectangle(10, CornerStyle::continuous))
        .shadow(Color::black().opacity(0.2), 4, 0, 3);
}

// Two rows of a label and a slider (the first brightened), a bar whose shade casts a shadow,
// a label in a half-opaque layer and some text, on a shadowed card.
struct Panel {
    std::shared_ptr<Model> model;
    View body(Context& context) const {
        const auto m = context.observe(model);
        const Color fill = m->blue.get() ? Color::rgb(0.2, 0.4, 1) : Color::rgb(1, 0.6, 0.2);
        return VStack({.alignment = HorizontalAlignment::leading, .spacing = 8},
                      {Text("All displays").font(Font::system(14, FontWeight::bold)),
                       slider(m->all.get(), fill).brightness(-0.15),
                       Text("Built-in").font(Font::system(14, FontWeight::bold)),
                       slider(m->one.get(), fill),
                       Rectangle()
                           .fill(Color::black().opacity(0.2 + 0.7 * m->all.get()))
                           .frame(120, 6)
                           .shadow(Color::black().opacity(0.6), 3, 0, 4),
                       Text(m->label.get())
                           .font(Font::system(13, FontWeight::regular, FontDesign::monospaced))
                           .frame(120, 20, Alignment::leading())
                           .opacity(0.6),
                       Text("Dims the displays the keys do not reach.\nKeeps each display's curve.")
                           .font(Font::system(12))
                           .frame(260, 60, Alignment::leading())})
            .padding(20)
            .background(RoundedRectangle(16)
                            .fill(Color::gray(0.92))
                            .shadow(Color::black().opacity(0.3), 4, 0, 4))
            .padding(10);
    }
};

// How many pixels of the two pictures differ; pictures of different sizes differ wholly.
int differingPixels(const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) {
        return a.pixelWidth() * a.pixelHeight();
    }
    int differing = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            differing += a.pixel(x, y) == b.pixel(x, y) ? 0 : 1;
    return differing;
}

// The frame of a new host of the view, at 2x.
Image freshFrame(View view) {
    return ViewHost(std::move(view)).renderImage(2);
}

// The host's frame at 2x, once it has one to keep: the first two frames are drawn whole.
Image keptFrame(ViewHost& host) {
    host.renderImage(2);
    return host.renderImage(2);
}

TEST(KeptFrame, AFrameWhereLittleChangedEqualsAWholeFrame) {
    auto model = std::make_shared<Model>();
    ViewHost host(Panel{model});
    Image last = keptFrame(host);
    // One value at a time, far from and close to the one before.
    const double values[] = {0.61, 0.95, 0.1, 0.12, 0.5};
    for (int step = 0; step < 10; ++step) {
        const double value = values[step / 2];
        if (step % 2 == 0) {
            model->one = value;
        } else {
            model->all = value; // the first slider and the bar
        }
        const Image frame = host.renderImage(2);
        EXPECT_GT(differingPixels(frame, last), 0) << "step " << step << " shows its change";
        EXPECT_EQ(differingPixels(frame, freshFrame(Panel{model})), 0) << "step " << step;
        last = frame;
    }
    const Image unchanged = host.renderImage(2);
    EXPECT_EQ(differingPixels(unchanged, last), 0) << "nothing changed, nothing moves";
}

// Two bars, far apart, that grow and shrink by fractions of a pixel under a large area that
// does not change: frames drawn in parts, in two parts.
struct TwoBars {
    std::shared_ptr<Model> model;
    View body(Context& context) const {
        const double v = context.observe(model)->one.get();
        return VStack({.alignment = HorizontalAlignment::leading, .spacing = 0},
                      {Rectangle().fill(Color::gray(0.85)).frame(260, 220),
                       Rectangle().fill(Color::rgb(0.2, 0.4, 1)).frame(20 + v * 137.37, 9.3),
                       Rectangle().fill(Color::gray(0.6)).frame(260, 40),
                       Rectangle().fill(Color::rgb(0.9, 0.1, 0.1)).frame(30 + v * 91.3, 7.7)})
            .padding(7.3)
            .background(Color::white());
    }
};

// The value steps through fractions of a pixel; at each scale and step, the host draws its
// frame in `parts` parts or more, and shows what a new host shows.
template <class Body>
void expectFramesInPartsAsWhole(size_t parts) {
    for (const double scale : {1.0, 2.0, 1.5}) {
        auto model = std::make_shared<Model>();
        ViewHost host(Body{model});
        host.renderImage(scale);
        host.renderImage(scale);
        for (const double value : {0.61, 0.613, 0.1, 0.95, 0.5, 0.4993}) {
            model->one = value;
            const Image frame = host.renderImage(scale);
            ASSERT_TRUE(host.lastDrawnChange() && host.lastDrawnChange()->size() >= parts)
                << "drawn in parts, at " << scale << "x, value " << value;
            EXPECT_EQ(differingPixels(frame, ViewHost(Body{model}).renderImage(scale)), 0)
                << "at " << scale << "x, value " << value;
        }
    }
}

TEST(KeptFrame, BarsThatChangeInSeveralPlacesShowTheirEdgesAsAWholeFrameDoes) {
    expectFramesInPartsAsWhole<TwoBars>(2);
}

// Bars that grow, shrink and move by fractions of a pixel beside bars that stay, under a large
// area that does not change (so frames are drawn in parts): a fill growing along a track in a
// brightened layer, a bar that pushes its neighbour along, a bar that grows downwards and
// moves what is below it, and a bar in a padded frame that moves whole.
struct Bars {
    std::shared_ptr<Model> model;
    View body(Context& context) const {
        const double v = context.observe(model)->one.get();
        return VStack(
                   {.alignment = HorizontalAlignment::leading, .spacing = 0},
                   {
                       Rectangle().fill(Color::gray(0.85)).frame(260, 220),
                       ZStack(Alignment::leading(), {Rectangle().fill(Color::black().opacity(0.1)),
                                                     Rectangle()
                                                         .fill(Color::rgb(1, 0.6, 0.2))
                                                         .frame({.width = 10 + v * 137.37})})
                           .frame(180, 13.3)
                           .brightness(-0.15),
                       HStack({.spacing = 0},
                              {Rectangle().fill(Color::rgb(0.2, 0.4, 1)).frame(20 + v * 50.13, 9.7),
                               Rectangle().fill(Color::rgb(0.2, 0.8, 0.3)).frame(31.1, 9.7)}),
                       Rectangle().fill(Color::rgb(0.9, 0.1, 0.1)).frame(40, 3 + v * 17.9),
                       Rectangle()
                           .fill(Color::gray(0.3))
                           .frame(25.3, 7.1)
                           .padding(Edge::leading, 3.3 + v * 41.7),
                   })
            .padding(7.3)
            .frame(280, 300, Alignment::topLeading())
            .background(Color::white());
    }
};

TEST(KeptFrame, BarsThatGrowOrMoveByFractionsOfAPixelShowWhereTheyAreNow) {
    expectFramesInPartsAsWhole<Bars>(1);
}

// A mark that fades in front of a dot, its box cutting across the dot's edge (as the panel's
// close button shows its cross): the dot's pixels along the cut show as in a whole frame.
struct MarkOverDot {
    std::shared_ptr<Model> model;
    View body(Context& context) const {
        const double v = context.observe(model)->one.get();
        return VStack({.alignment = HorizontalAlignment::leading, .spacing = 0},
                      {Rectangle().fill(Color::gray(0.85)).frame(260, 220),
                       ZStack({Circle().fill(Color::rgb(1, 0.21, 0.3)).frame(24.3, 24.3),
                               Rectangle().fill(Color::black()).frame(20, 20).opacity(v)})
                           .padding(Edge::leading, 3.41)})
            .padding(7.3)
            .background(Color::gray(0.9));
    }
};

TEST(KeptFrame, AShapeCutByAChangedPartShowsItsEdgeAsAWholeFrameDoes) {
    expectFramesInPartsAsWhole<MarkOverDot>(1);
}

TEST(KeptFrame, ALayerWhoseContentChangesInPlaceIsDrawnAnew) {
    auto model = std::make_shared<Model>();
    ViewHost host(Panel{model});
    const Image orange = keptFrame(host);
    model->blue = true; // the fills in the shadowed, clipped sliders: no frame moves
    const Image blue = host.renderImage(2);
    EXPECT_GT(differingPixels(blue, orange), 0);
    EXPECT_EQ(differingPixels(blue, freshFrame(Panel{model})), 0);
    model->label = "Dimmed!"; // as many letters of one width in a half-opaque layer
    const Image relabelled = host.renderImage(2);
    EXPECT_GT(differingPixels(relabelled, blue), 0);
    EXPECT_EQ(differingPixels(relabelled, freshFrame(Panel{model})), 0);
}

TEST(KeptFrame, AnAnimationShowsItsEndInTheFrameAfterIt) {
    auto model = std::make_shared<Model>();
    ViewHost host(Panel{model});
    keptFrame(host);
    withAnimation(Animation::linear(1), [&] { model->one = 0.9; });
    host.renderImage(2);
    runtime::ExecutorDriver::shared().advance(400ms);
    const Image during = host.renderImage(2);
    runtime::ExecutorDriver::shared().advance(800ms);
    const Image after = host.renderImage(2);
    EXPECT_GT(differingPixels(after, during), 0);
    EXPECT_EQ(differingPixels(after, freshFrame(Panel{model})), 0);
}

// A list of rows longer than its 160 points.
View list() {
    std::vector<View> rows;
    for (int i = 0; i < 30; ++i) {
        rows.push_back(HStack({Text("Row " + std::to_string(i)), Spacer(),
                               RoundedRectangle(4).fill(Color::gray(i % 5 / 5.0)).frame(30, 12)})
                           .padding(4));
    }
    return ScrollView(ScrollAxis::vertical, true, VStack({.spacing = 0}, std::move(rows)))
        .frame(160, 160);
}

TEST(KeptFrame, AScrolledListShowsWhereItScrolledTo) {
    input::InputEvent click;
    click.type = input::EventType::scrollWheel;
    click.scrollingDeltaY = click.deltaY = -3;
    ViewHost host(list());
    ViewHost fresh(list());
    keptFrame(host);
    for (int i = 0; i < 4; ++i) {
        host.scrollWheel({80, 80}, click);
        fresh.scrollWheel({80, 80}, click);
        host.renderImage(2);
    }
    EXPECT_EQ(differingPixels(host.renderImage(2), fresh.renderImage(2)), 0);
}

// A material of the platform, active and blurring what lies behind the window; the test holds
// the view to change it as its owner would.
struct Material {
    std::shared_ptr<std::shared_ptr<VisualEffectView>> made;
    struct Coordinator {};
    std::shared_ptr<Coordinator> makeCoordinator() const { return std::make_shared<Coordinator>(); }
    std::shared_ptr<VisualEffectView> makeView(Coordinator&) const {
        auto view = std::make_shared<VisualEffectView>();
        view->setState(VisualEffectView::State::active);
        *made = view;
        return view;
    }
    void updateView(VisualEffectView&, Coordinator&) const {}
};

// A card of the material with a label on it, shadowed as the panel's is.
View card(const Material& material) {
    return ZStack({View(Representable(material))
                       .clipShape(RoundedRectangle(12, CornerStyle::continuous))
                       .shadow(Color::black().opacity(0.3), 4, 0, 4),
                   Text("On glass").font(Font::system(13, FontWeight::semibold))})
        .frame(120, 80)
        .padding(12);
}

// The host's frame at 2x over what lies behind it (placed at the host's top-left), where
// nothing was drawn yet: the way a window draws its content into its own layer.
Image frameOver(ViewHost& host, const Image& behind) {
    Image picture = Image::ofSize(host.size(), 2);
    cairo_t* cr = render::Canvas::createContext(picture);
    {
        render::Canvas canvas(cr, 2, true);
        host.draw(canvas, &behind, {0, 0});
    }
    cairo_destroy(cr);
    return picture;
}

// What lies behind the card's host (144 x 104 points at 2x): left and right halves of two
// colours.
Image behind(render::Pixel left, render::Pixel right) {
    Image picture(288, 208, 2);
    for (int y = 0; y < 208; ++y)
        for (int x = 0; x < 288; ++x)
            picture.setPixel(x, y, x < 144 ? left : right);
    return picture;
}

TEST(KeptFrame, AMaterialShowsWhatLiesBehindItNow) {
    const Material material{std::make_shared<std::shared_ptr<VisualEffectView>>()};
    ViewHost host(card(material));
    frameOver(host, behind({200, 40, 40, 255}, {40, 40, 200, 255}));
    const Image first = frameOver(host, behind({200, 40, 40, 255}, {40, 40, 200, 255}));
    const Image same = frameOver(host, behind({200, 40, 40, 255}, {40, 40, 200, 255}));
    EXPECT_EQ(differingPixels(same, first), 0) << "other pictures of the same pixels";
    const Image changed = behind({200, 40, 40, 255}, {40, 200, 40, 255});
    const Image after = frameOver(host, changed);
    EXPECT_GT(differingPixels(after, first), 0);
    const Material freshMaterial{std::make_shared<std::shared_ptr<VisualEffectView>>()};
    ViewHost fresh(card(freshMaterial));
    EXPECT_EQ(differingPixels(after, frameOver(fresh, changed)), 0);
}

TEST(KeptFrame, APlatformViewChangedByItsOwnerIsDrawnAnew) {
    const Material material{std::make_shared<std::shared_ptr<VisualEffectView>>()};
    ViewHost host(card(material));
    const Image backdrop = behind({200, 40, 40, 255}, {40, 40, 200, 255});
    frameOver(host, backdrop);
    const Image before = frameOver(host, backdrop);
    (*material.made)->setMaterial(2); // the dark material: outside any update
    const Image after = frameOver(host, backdrop);
    EXPECT_GT(differingPixels(after, before), 0);
    const Material freshMaterial{std::make_shared<std::shared_ptr<VisualEffectView>>()};
    ViewHost fresh(card(freshMaterial));
    frameOver(fresh, backdrop);
    (*freshMaterial.made)->setMaterial(2);
    EXPECT_EQ(differingPixels(after, frameOver(fresh, backdrop)), 0);
}

// A material that blurs what the window drew before it, as a sheet over a bar that changes,
// under a large area that does not.
struct Sheet {
    struct Coordinator {};
    std::shared_ptr<Coordinator> makeCoordinator() const { return std::make_shared<Coordinator>(); }
    std::shared_ptr<VisualEffectView> makeView(Coordinator&) const {
        auto view = std::make_shared<VisualEffectView>();
        view->setState(VisualEffectView::State::active);
        view->setBlendingMode(VisualEffectView::BlendingMode::withinWindow);
        return view;
    }
    void updateView(VisualEffectView&, Coordinator&) const {}
};

struct SheetOverBar {
    std::shared_ptr<Model> model;
    bool inLayer;
    View body(Context& context) const {
        const auto m = context.observe(model);
        View sheet =
            ZStack(Alignment::leading(),
                   {Rectangle().fill(Color::rgb(0.9, 0.2, 0.1)).frame(20 + 100 * m->one.get(), 30),
                    View(Representable(Sheet{})).frame(80, 40).padding(20)});
        // In a layer the sheet blurs the layer; without, the host's own frame.
        return VStack({.alignment = HorizontalAlignment::leading},
                      {Rectangle().fill(Color::gray(0.7)).frame(300, 160),
                       inLayer ? sheet.shadow(Color::black().opacity(0.3), 2) : sheet})
            .padding(10);
    }
};

TEST(KeptFrame, AMaterialOverSomethingThatChangedBlursItAnew) {
    for (const bool inLayer : {true, false}) {
        auto model = std::make_shared<Model>();
        ViewHost host(SheetOverBar{model, inLayer});
        const Image before = keptFrame(host);
        model->one = 0.3; // the bar's end moves under the sheet
        const Image after = host.renderImage(2);
        EXPECT_GT(differingPixels(after, before), 0);
        EXPECT_EQ(differingPixels(after, freshFrame(SheetOverBar{model, inLayer})), 0)
            << (inLayer ? "in a layer" : "in the host's frame");
    }
}

// A sheet that appears over a bar, with a label close below it: drawn, it blurs what lies
// around it before the label is drawn.
struct SheetOverLabel {
    std::shared_ptr<Model> model;
    View body(Context& context) const {
        const auto m = context.observe(model);
        std::vector<View> layers{Rectangle().fill(Color::rgb(0.9, 0.2, 0.1)).frame(100, 30)};
        if (m->blue.get()) {
            layers.push_back(View(Representable(Sheet{})).frame(80, 40));
        }
        return VStack({.spacing = 2}, {Rectangle().fill(Color::gray(0.7)).frame(300, 160),
                                       ZStack(std::move(layers)).frame(120, 50),
                                       Text("Below").font(Font::system(20, FontWeight::black))})
            .padding(10);
    }
};

TEST(KeptFrame, AMaterialThatAppearsBlursOnlyWhatWasDrawnBeforeIt) {
    auto model = std::make_shared<Model>();
    ViewHost host(SheetOverLabel{model});
    const Image before = keptFrame(host);
    model->blue = true;
    const Image after = host.renderImage(2);
    EXPECT_GT(differingPixels(after, before), 0);
    EXPECT_EQ(differingPixels(after, freshFrame(SheetOverLabel{model})), 0);
}

// A sheet over a bar in the host's frame, beside a slider that moves frame after frame: the
// frames are drawn in parts, and the sheet's blur is put down again where they meet it.
struct SheetBesideSlider {
    std::shared_ptr<Model> model;
    View body(Context& context) const {
        const auto m = context.observe(model);
        return VStack({.alignment = HorizontalAlignment::leading, .spacing = 4},
                      {ZStack(Alignment::leading(),
                              {Rectangle().fill(Color::rgb(0.9, 0.2, 0.1)).frame(150, 30),
                               View(Representable(Sheet{})).frame(80, 40).padding(20)}),
                       slider(m->one.get(), Color::rgb(0.2, 0.4, 1)).padding(Edge::leading, 30)})
            .padding(10);
    }
};

TEST(KeptFrame, AMaterialBesideAChangeKeepsItsBlurAndShowsTheSame) {
    auto model = std::make_shared<Model>();
    ViewHost host(SheetBesideSlider{model});
    Image last = keptFrame(host);
    for (const double value : {0.1, 0.9, 0.45, 0.46}) {
        model->one = value; // the slider's shadow reaches the sheet
        const Image frame = host.renderImage(2);
        EXPECT_GT(differingPixels(frame, last), 0) << value;
        EXPECT_EQ(differingPixels(frame, freshFrame(SheetBesideSlider{model})), 0) << value;
        last = frame;
    }
}

// A sheet over a bar, both in a clip that changes its shape: what lies under the sheet
// changes though neither the bar nor the sheet changed itself.
struct SheetInChangingClip {
    std::shared_ptr<Model> model;
    View body(Context& context) const {
        const auto m = context.observe(model);
        const View content = ZStack(Alignment::topLeading(),
                                    {Rectangle().fill(Color::rgb(0.9, 0.2, 0.1)).frame(200, 100),
                                     View(Representable(Sheet{})).frame(80, 40).padding(10)});
        return VStack({Rectangle().fill(Color::gray(0.7)).frame(400, 300),
                       m->blue.get() ? content.clipShape(RoundedRectangle(40)) : content.clipped()})
            .padding(10);
    }
};

TEST(KeptFrame, AMaterialInAClipThatChangesBlursItAnew) {
    auto model = std::make_shared<Model>();
    ViewHost host(SheetInChangingClip{model});
    const Image before = keptFrame(host);
    model->blue = true; // the corner under the sheet is cut away
    const Image after = host.renderImage(2);
    EXPECT_GT(differingPixels(after, before), 0);
    EXPECT_EQ(differingPixels(after, freshFrame(SheetInChangingClip{model})), 0);
}

// A bar in a clip whose corners follow one value of the model and whose place another, in a
// shadowed layer: the clip's shape changes while it stays in place, and it moves by a fraction
// of a pixel while its pixels keep their size.
struct BarInChangingClip {
    std::shared_ptr<Model> model;
    View body(Context& context) const {
        const auto m = context.observe(model);
        return Rectangle()
            .fill(Color::rgb(0.2, 0.4, 1))
            .frame(160, 30)
            .clipShape(RoundedRectangle(m->blue.get() ? 14 : 3, CornerStyle::continuous))
            .offset(0.5 * m->one.get(), 0)
            .shadow(Color::black().opacity(0.3), 3)
            .padding(10);
    }
};

TEST(KeptFrame, AClipThatChangesItsShapeOrPlaceCutsItsNewShape) {
    auto model = std::make_shared<Model>();
    model->one = 0.2;
    ViewHost host(BarInChangingClip{model});
    Image last = keptFrame(host);
    const std::function<void()> steps[] = {
        [&] { model->one = 0.6; },    // moved by 0.2 points: the same pixels, shifted within
        [&] { model->blue = true; },  // rounder, in place
        [&] { model->one = 0.2; },    // moved back
        [&] { model->blue = false; }, // squarer again
    };
    for (size_t step = 0; step < std::size(steps); ++step) {
        steps[step]();
        const Image frame = host.renderImage(2);
        EXPECT_GT(differingPixels(frame, last), 0) << "step " << step;
        EXPECT_EQ(differingPixels(frame, freshFrame(BarInChangingClip{model})), 0)
            << "step " << step;
        last = frame;
    }
}

// A sheet over a bar drawn before it, clipped round or not.
View sheetOverBar(bool clipped) {
    View sheet = View(Representable(Sheet{})).frame(80, 40);
    if (clipped) {
        sheet = sheet.clipShape(RoundedRectangle(6, CornerStyle::continuous));
    }
    return ZStack(Alignment::topLeading(),
                  {Rectangle().fill(Color::rgb(0.9, 0.2, 0.1)).frame(200, 100), sheet.padding(10)});
}

TEST(KeptFrame, AMaterialInAClipBlursWhatLiesBehindTheClip) {
    const Image clipped = freshFrame(sheetOverBar(true));
    const Image open = freshFrame(sheetOverBar(false));
    // Along the sheet's middle row, away from the rounded corners, the clip cuts nothing.
    for (int x = 24; x < 176; x += 8) {
        EXPECT_EQ(clipped.pixel(x, 60), open.pixel(x, 60)) << "at x " << x;
    }
}

// Symbols beside a slider, as in the panel's rows: one takes a colour from the model, one is
// scaled with the slider's value, and one stays as it is.
struct SymbolsBesideSlider {
    std::shared_ptr<Model> model;
    View body(Context& context) const {
        const auto m = context.observe(model);
        const Color tint = m->blue.get() ? Color::rgb(0.2, 0.4, 1) : Color::rgb(1, 0.6, 0.2);
        return HStack(HStackOptions{.spacing = 6},
                      {View(ui::Image::system("gear")).foregroundColor(tint),
                       slider(m->one.get(), tint),
                       View(ui::Image::system("sun.max")).scaleEffect(0.5 + m->one.get()),
                       View(ui::Image::system("sun.max.fill")).foregroundColor(Color::black())})
            .padding(10);
    }
};

TEST(KeptFrame, ASymbolIsDrawnAnewWhenItsColourOrPlaceChanges) {
    auto model = std::make_shared<Model>();
    ViewHost host(SymbolsBesideSlider{model});
    Image last = keptFrame(host);
    const auto change = [&model](int step) {
        if (step % 2 == 0) {
            model->blue = !model->blue.get();
        } else {
            model->one = 0.2 + 0.15 * step;
        }
    };
    for (int step = 0; step < 4; ++step) {
        change(step);
        const Image frame = host.renderImage(2);
        EXPECT_GT(differingPixels(frame, last), 0) << "step " << step;
        EXPECT_EQ(differingPixels(frame, freshFrame(SymbolsBesideSlider{model})), 0)
            << "step " << step;
        last = frame;
    }
}

// A draw-only platform view that cannot tell when its drawing changes: a swatch of a colour
// its owner sets.
class Swatch final : public PlatformView {
public:
    explicit Swatch(std::shared_ptr<RGBA> colour) : colour_(std::move(colour)) {}
    void draw(DrawContext& context, const Rect& frame, const EnvironmentValues&) const override {
        Path area;
        area.addRect(frame);
        context.canvas.fill(area, *colour_);
    }

private:
    std::shared_ptr<RGBA> colour_;
};

struct SwatchView {
    std::shared_ptr<RGBA> colour;
    struct Coordinator {};
    std::shared_ptr<Coordinator> makeCoordinator() const { return std::make_shared<Coordinator>(); }
    std::shared_ptr<Swatch> makeView(Coordinator&) const {
        return std::make_shared<Swatch>(colour);
    }
    void updateView(Swatch&, Coordinator&) const {}
};

TEST(KeptFrame, APlatformViewThatCannotTellIsDrawnEveryFrame) {
    auto colour = std::make_shared<RGBA>(RGBA{1, 0, 0, 1});
    ViewHost host(HStack({Text("Swatch"), View(Representable(SwatchView{colour})).frame(20, 20)}));
    keptFrame(host);
    *colour = {0, 0, 1, 1};
    const Image after = host.renderImage(2);
    auto same = std::make_shared<RGBA>(RGBA{0, 0, 1, 1});
    EXPECT_EQ(differingPixels(
                  after, freshFrame(HStack({Text("Swatch"),
                                            View(Representable(SwatchView{same})).frame(20, 20)}))),
              0);
}

// A display 400 points square, plugged and settled; right of the others unless placed.
displays::DisplayID plugSquareDisplay(uint32_t serial = 0,
                                      std::optional<Point> position = std::nullopt) {
    sim::DisplaySetup display;
    display.size = {400, 400};
    display.serial = serial;
    display.position = position;
    const auto id = sim::SimulatedDesktop::shared().plugDisplay(display);
    runtime::ExecutorDriver::shared().runUntilIdle();
    return id;
}

// A clear window of a panel on a shadowed card of material, as the application shows its own,
// at the same place on a display.
std::shared_ptr<appkit::Window> panelWindow(const std::shared_ptr<Model>& model) {
    const Material material{std::make_shared<std::shared_ptr<VisualEffectView>>()};
    auto window =
        std::make_shared<appkit::Window>(Rect::make(0, 0, 320, 330), appkit::StyleMask::borderless);
    window->setContentViewController(std::make_shared<HostingController>(
        ZStack({View(Representable(material))
                    .clipShape(RoundedRectangle(20, CornerStyle::continuous))
                    .shadow(Color::black().opacity(0.3), 4, 0, 4)
                    .padding(10),
                Panel{model}})));
    window->setBackgroundColor(appkit::Color::clear());
    window->setFrameOrigin({40, 20});
    window->orderFrontRegardless();
    return window;
}

// The region of the window as a new window of the same panel shows it.
Image freshWindowRegion(const std::shared_ptr<Model>& model, const Rect& region) {
    auto fresh = panelWindow(model);
    runtime::ExecutorDriver::shared().runUntilIdle();
    const Image picture = sim::DesktopPicture::renderRegion(region, 2);
    fresh->orderOut();
    return picture;
}

TEST(KeptFrame, AWindowOverTheDesktopShowsWhatANewWindowWould) {
    const testsupport::DesktopScope scope;
    plugSquareDisplay();
    const Rect region = Rect::make(40, 50, 320, 330); // the window, top-left
    auto model = std::make_shared<Model>();
    auto window = panelWindow(model);
    sim::DesktopPicture::renderRegion(region, 2);
    const Image before = sim::DesktopPicture::renderRegion(region, 2);
    model->one = 0.9;
    runtime::ExecutorDriver::shared().runUntilIdle();
    const Image moved = sim::DesktopPicture::renderRegion(region, 2);
    EXPECT_GT(differingPixels(moved, before), 0);
    // Another application's window under part of the panel: the card's material changes.
    const int other = sim::OtherWindows::shared().open(Rect::make(20, 150, 120, 120),
                                                       graphics::RGBA{0.1, 0.7, 0.3, 1});
    const Image covered = sim::DesktopPicture::renderRegion(region, 2);
    EXPECT_GT(differingPixels(covered, moved), 0);
    window->orderOut();
    EXPECT_GT(differingPixels(covered, sim::DesktopPicture::renderRegion(region, 2)), 0)
        << "the window shows";
    EXPECT_EQ(differingPixels(covered, freshWindowRegion(model, region)), 0);
    sim::OtherWindows::shared().close(other);
    EXPECT_EQ(differingPixels(moved, freshWindowRegion(model, region)), 0);
}

// The desktop's bounds, top-left points: what a picture of the whole desktop covers.
Rect desktopBounds() {
    const auto layouts = appkit::WindowServer::shared().screenLayouts();
    Rect bounds = layouts.front().frameTopLeft;
    for (const auto& layout : layouts) {
        bounds = unionOf(bounds, layout.frameTopLeft);
    }
    return bounds;
}

// How many pixels of a picture of the region at 2x differ from a picture of the whole
// desktop there.
int differingFromDesktop(const Image& picture, const Rect& region) {
    const Image whole = sim::DesktopPicture::render(2);
    const Rect bounds = desktopBounds();
    const int x0 = static_cast<int>(2 * (region.minX() - bounds.minX()));
    const int y0 = static_cast<int>(2 * (region.minY() - bounds.minY()));
    int differing = 0;
    for (int y = 0; y < picture.pixelHeight(); ++y)
        for (int x = 0; x < picture.pixelWidth(); ++x)
            differing += picture.pixel(x, y) == whole.pixel(x0 + x, y0 + y) ? 0 : 1;
    return differing;
}

// Pictures of the region until the compositor keeps one: its scene held still, and the window
// drew its last frame there.
void keepRegion(const Rect& region) {
    sim::DesktopPicture::renderRegion(region, 2);
    sim::DesktopPicture::renderRegion(region, 2);
}

// The picture of a window's region is kept and drawn again only where the window changed, but
// each picture shows what the whole desktop shows there, whatever changed.
TEST(KeptFrame, ARegionDrawnAgainShowsWhatTheWholeDesktopShows) {
    const testsupport::DesktopScope scope;
    const auto id = plugSquareDisplay();
    const Rect region = Rect::make(30, 40, 340, 350); // around the window, top-left, on it
    auto model = std::make_shared<Model>();
    auto window = panelWindow(model);
    int other = 0;
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"nothing", [] {}},
        {"a slider moves", [&] { model->one = 0.9; }},
        {"a label changes", [&] { model->label = "Dimmed"; }},
        {"the display's table dims it", [&] { sim::setLinearGamma(id, 0.6f); }},
        {"both sliders move under the dimmed table",
         [&] {
             model->all = 0.7;
             model->one = 0.2;
         }},
        {"the content fades out", [&] { window->contentView()->setAlphaValue(0); }},
        {"half back in", [&] { window->contentView()->setAlphaValue(0.5); }},
        {"and whole", [&] { window->contentView()->setAlphaValue(1); }},
        {"the window takes a background",
         [&] { window->setBackgroundColor(appkit::Color::white()); }},
        {"another window lies under it",
         [&] {
             other = sim::OtherWindows::shared().open(Rect::make(20, 150, 120, 120),
                                                      graphics::RGBA{0.1, 0.7, 0.3, 1});
         }},
        {"a slider moves over it", [&] { model->one = 0.5; }},
    };
    for (const auto& step : steps) {
        keepRegion(region); // the whole desktop's picture drew the window elsewhere
        step.change();
        runtime::ExecutorDriver::shared().runUntilIdle();
        const Image picture = sim::DesktopPicture::renderRegion(region, 2);
        EXPECT_EQ(differingFromDesktop(picture, region), 0) << "after " << step.what;
    }
    sim::OtherWindows::shared().close(other);
    window->orderOut();
}

// A picture of the whole desktop drawn between two of a region draws the window at the same
// place: what changed before it, and what it blurred, leave the region's next picture as the
// desktop shows it.
TEST(KeptFrame, ARegionShowsWhatChangedWhileAnotherPictureDrewTheWindow) {
    const testsupport::DesktopScope scope;
    plugSquareDisplay();
    const Rect desktop = desktopBounds();
    auto model = std::make_shared<Model>();
    auto window = panelWindow(model);
    keepRegion(desktop);
    model->one = 0.9;
    runtime::ExecutorDriver::shared().runUntilIdle();
    sim::DesktopPicture::render(2);
    EXPECT_EQ(differingFromDesktop(sim::DesktopPicture::renderRegion(desktop, 2), desktop), 0)
        << "a slider moved";
    // The other picture's material blurred a window that is gone by the region's next picture.
    const int other = sim::OtherWindows::shared().open(Rect::make(20, 150, 120, 120),
                                                       graphics::RGBA{0.1, 0.7, 0.3, 1});
    sim::DesktopPicture::render(2);
    sim::OtherWindows::shared().close(other);
    EXPECT_EQ(differingFromDesktop(sim::DesktopPicture::renderRegion(desktop, 2), desktop), 0)
        << "another window came and went";
    window->orderOut();
}

// A region across two displays, the one on the left listed second: each passes its part
// through its own table.
TEST(KeptFrame, ARegionAcrossTwoDisplaysShowsEachThroughItsTable) {
    const testsupport::DesktopScope scope;
    plugSquareDisplay(1);
    const auto id = plugSquareDisplay(2, Point{-400, 0});
    sim::setLinearGamma(id, 0.5f);
    const Rect region = Rect::make(-100, 30, 480, 370);
    auto model = std::make_shared<Model>();
    auto window = panelWindow(model);
    keepRegion(region);
    model->one = 0.9;
    runtime::ExecutorDriver::shared().runUntilIdle();
    const Image picture = sim::DesktopPicture::renderRegion(region, 2);
    EXPECT_EQ(differingFromDesktop(picture, region), 0);
    EXPECT_LT(picture.pixelAt({50, 300}).red, picture.pixelAt({150, 300}).red)
        << "the left display's half table";
    window->orderOut();
}

// Another window of the application, behind the panel and outside the region, comes before
// it among the windows back to front: the region goes on drawing the panel.
TEST(KeptFrame, ARegionKeepsDrawingItsWindowWhenAnotherOpensBehindIt) {
    const testsupport::DesktopScope scope;
    plugSquareDisplay();
    const Rect region = Rect::make(30, 40, 340, 340);
    auto model = std::make_shared<Model>();
    auto window = panelWindow(model);
    window->setLevel(appkit::WindowLevel::floating);
    keepRegion(region);
    auto other =
        std::make_shared<appkit::Window>(Rect::make(390, 0, 8, 8), appkit::StyleMask::borderless);
    other->orderFrontRegardless();
    model->one = 0.9;
    runtime::ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(differingFromDesktop(sim::DesktopPicture::renderRegion(region, 2), region), 0);
    other->orderOut();
    window->orderOut();
}

// The compositor draws its next picture over the last one only when nobody holds that one.
TEST(KeptFrame, ARegionPictureHandedOutKeepsItsPixels) {
    const testsupport::DesktopScope scope;
    plugSquareDisplay();
    const Rect region = Rect::make(40, 50, 320, 330);
    auto model = std::make_shared<Model>();
    auto window = panelWindow(model);
    keepRegion(region);
    const Image held = sim::DesktopPicture::renderRegion(region, 2);
    const Image asItWas = held.copy();
    model->one = 0.9;
    runtime::ExecutorDriver::shared().runUntilIdle();
    const Image next = sim::DesktopPicture::renderRegion(region, 2);
    EXPECT_GT(differingPixels(next, held), 0);
    EXPECT_EQ(differingPixels(held, asItWas), 0);
    window->orderOut();
}

} // namespace
} // namespace platform::ui
