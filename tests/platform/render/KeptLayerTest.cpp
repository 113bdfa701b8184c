#include "platform/render/KeptLayer.hpp"

#include "SamePixels.hpp"
#include "platform/render/Canvas.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace platform::render {
namespace {

// A 40 x 30 point picture at 2x: a shadowed, brightened square in a kept layer, moved by the
// offset. Answers whether the layer's content had to be drawn.
bool drawKept(Image& picture, KeptLayer& kept, uint64_t stamp, double offset = 0,
              double brightness = 0.2) {
    cairo_t* cr = Canvas::createContext(picture);
    bool drawn = false;
    {
        Canvas canvas(cr, 2, true);
        canvas.concat(graphics::Transform::translation(offset, 0));
        LayerEffects effects;
        effects.adjustment.brightness = brightness;
        effects.shadow = Shadow{{0, 0, 0, 0.5}, 3, 0, 2};
        if (canvas.beginKeptLayer(kept, stamp, graphics::Rect::make(5, 5, 24, 16),
                                  effects.adjustment)) {
            drawn = true;
            graphics::Path square;
            square.addRect(graphics::Rect::make(10, 8, 14, 10));
            canvas.fill(square, {0.8, 0.2, 0.1, 1});
        }
        canvas.endLayer(effects);
    }
    cairo_destroy(cr);
    return drawn;
}

TEST(KeptLayer, PutDownAgainItLandsAsDrawingItDoesAndOnlyForTheSameContentAndPlace) {
    KeptLayer kept;
    Image first(80, 60, 2);
    EXPECT_TRUE(drawKept(first, kept, 1));
    EXPECT_TRUE(kept.holdsPixels());
    Image again(80, 60, 2);
    EXPECT_FALSE(drawKept(again, kept, 1)) << "the same content at the same place";
    EXPECT_TRUE(samePixels(again.surface(), first.surface()));
    Image changed(80, 60, 2);
    EXPECT_TRUE(drawKept(changed, kept, 2)) << "the content changed";
    Image moved(80, 60, 2);
    EXPECT_TRUE(drawKept(moved, kept, 2, 1)) << "another place";
    EXPECT_FALSE(samePixels(moved.surface(), first.surface()));
    Image adjusted(80, 60, 2);
    EXPECT_TRUE(drawKept(adjusted, kept, 2, 1, 0.3)) << "another colour adjustment";
    // An unkept layer drawn the same way lands on the same pixels.
    Image plain(80, 60, 2);
    cairo_t* cr = Canvas::createContext(plain);
    {
        Canvas canvas(cr, 2, true);
        canvas.concat(graphics::Transform::translation(1, 0));
        LayerEffects effects;
        effects.adjustment.brightness = 0.3;
        effects.shadow = Shadow{{0, 0, 0, 0.5}, 3, 0, 2};
        canvas.beginLayer(graphics::Rect::make(5, 5, 24, 16));
        graphics::Path square;
        square.addRect(graphics::Rect::make(10, 8, 14, 10));
        canvas.fill(square, {0.8, 0.2, 0.1, 1});
        canvas.endLayer(effects);
    }
    cairo_destroy(cr);
    Image reused(80, 60, 2);
    EXPECT_FALSE(drawKept(reused, kept, 2, 1, 0.3));
    EXPECT_TRUE(samePixels(reused.surface(), plain.surface()));
}

// A picture with stripes under a shadowed, opaque rounded card, drawn in a layer at 2x; with a
// mask path, when given, around the whole layer.
Image cardOverStripes(bool maskAround) {
    Image picture(120, 100, 2);
    cairo_t* cr = Canvas::createContext(picture);
    {
        Canvas canvas(cr, 2);
        for (int i = 0; i < 12; ++i) {
            graphics::Path stripe;
            stripe.addRect(graphics::Rect::make(i * 5, 0, 2.5, 50));
            canvas.fill(stripe, {0.1 * (i % 3), 0.5, 0.9, 1});
        }
        LayerEffects effects;
        effects.shadow = Shadow{{0, 0, 0, 0.7}, 5, 2, 3};
        if (maskAround) {
            graphics::Path all;
            all.addRect(graphics::Rect::make(0, 0, 60, 50));
            effects.maskPath = all;
        }
        canvas.beginLayer(graphics::Rect::make(5, 5, 50, 40));
        graphics::Path card;
        card.addRoundedRect(graphics::Rect::make(10, 10, 40, 30), 8,
                            graphics::CornerStyle::continuous);
        canvas.fill(card, {0.95, 0.95, 0.95, 1});
        canvas.endLayer(effects);
    }
    cairo_destroy(cr);
    return picture;
}

// Where the card is opaque its shadow does not show, and is left out: the picture is the one
// with the shadow put down everywhere (a mask path around the layer puts it down so).
TEST(KeptLayer, AShadowIsLeftOutOnlyWhereTheContentHidesIt) {
    EXPECT_TRUE(samePixels(cardOverStripes(false).surface(), cardOverStripes(true).surface()));
}

TEST(KeptLayer, WhatAllKeepStaysWithinTheBudgetAndAnEvictedLayerIsDrawnAgain) {
    // Layers of a 1000 x 1000 point box at 1x: 4 MB each.
    auto keep = [](KeptLayer& kept) {
        Image picture(1000, 1000);
        cairo_t* cr = Canvas::createContext(picture);
        bool drawn = false;
        {
            Canvas canvas(cr, 1, true);
            drawn = canvas.beginKeptLayer(kept, 1, graphics::Rect::make(0, 0, 1000, 1000), {});
            graphics::Path all;
            all.addRect(graphics::Rect::make(0, 0, 1000, 1000));
            canvas.fill(all, {0, 0, 1, 1});
            canvas.endLayer({});
        }
        cairo_destroy(cr);
        return drawn;
    };
    std::vector<std::unique_ptr<KeptLayer>> layers;
    for (size_t i = 0; i < KeptLayer::kByteBudget / (4 << 20) + 4; ++i) {
        layers.push_back(std::make_unique<KeptLayer>());
        keep(*layers.back());
    }
    EXPECT_LE(KeptLayer::totalByteCount(), KeptLayer::kByteBudget);
    EXPECT_FALSE(layers.front()->holdsPixels()) << "the least recently used gave theirs up";
    EXPECT_TRUE(layers.back()->holdsPixels());
    EXPECT_TRUE(keep(*layers.front())) << "drawn again";
    EXPECT_FALSE(keep(*layers.front())) << "and kept again";
    layers.clear();
    EXPECT_EQ(KeptLayer::totalByteCount(), 0u);
}

// A 60 x 20 point picture at 2x: a translucent track with an opaque fill of the given width
// and a knob at its end, shadowed, in a kept layer (or, without one, a plain layer).
Image sliderFrame(KeptLayer* kept, uint64_t stamp, double fill, double shadowRadius) {
    Image picture(120, 40, 2);
    cairo_t* cr = Canvas::createContext(picture);
    {
        Canvas canvas(cr, 2, true);
        LayerEffects effects;
        effects.shadow = Shadow{{0, 0, 0, 0.4}, shadowRadius, 0, 1};
        const auto bounds = graphics::Rect::make(2, 2, 56, 16);
        if (!kept) {
            canvas.beginLayer(bounds);
        }
        if (!kept || canvas.beginKeptLayer(*kept, stamp, bounds, effects.adjustment)) {
            graphics::Path track, bar, knob;
            track.addRect(graphics::Rect::make(6, 7, 48, 6));
            canvas.fill(track, {0.5, 0.5, 0.5, 0.3});
            bar.addRect(graphics::Rect::make(6, 7, fill, 6));
            canvas.fill(bar, {0.9, 0.6, 0.1, 1});
            knob.addEllipse(graphics::Rect::make(2 + fill, 6, 8, 8));
            canvas.fill(knob, {1, 1, 1, 1});
        }
        canvas.endLayer(effects);
    }
    cairo_destroy(cr);
    return picture;
}

TEST(KeptLayer, AShadowFollowsItsLayerDrawnAnewAsAShadowMadeWholeDoes) {
    struct Frame {
        const char* what;
        uint64_t stamp;
        double fill;
        double shadowRadius;
    };
    const Frame frames[] = {
        {"the first frame", 1, 20.25, 3},
        {"the fill grows", 2, 31.5, 3},
        {"the fill shrinks to the left edge", 3, 0.75, 3},
        {"only the shadow widens", 3, 0.75, 5},
        {"the fill and the shadow change together", 4, 40.5, 4},
        {"a wide shadow, blurred at half resolution", 5, 12.25, 14},
        {"and its fill moves", 6, 47.75, 14},
    };
    KeptLayer kept;
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.what);
        const Image shown = sliderFrame(&kept, frame.stamp, frame.fill, frame.shadowRadius);
        const Image whole = sliderFrame(nullptr, 0, frame.fill, frame.shadowRadius);
        EXPECT_TRUE(samePixels(shown.surface(), whole.surface()));
    }
}

} // namespace
} // namespace platform::render
