#pragma once

#include "platform/graphics/BlendMode.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/render/Image.hpp"
#include "platform/render/KeptLayer.hpp"
#include "platform/render/PixelBox.hpp"
#include "platform/render/PixelFilters.hpp"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::render {

struct Shadow {
    graphics::RGBA color;
    double radius = 0;
    double x = 0;
    double y = 0;
};

// What happens to a layer's pixels when it is put down: colour adjustments, then a mask
// (a filled path, or the outline of a stroked one), a shadow behind it, and finally the
// opacity and blend mode.
struct LayerEffects {
    double opacity = 1;
    ColorAdjustment adjustment;
    graphics::BlendMode blendMode = graphics::BlendMode::normal;
    std::optional<Shadow> shadow;
    std::optional<graphics::Path> maskPath;
    std::optional<graphics::StrokeStyle> maskStroke;
    bool maskEvenOdd = false;
    // The device pixels the layer is put down within (nowhere when empty); everywhere when
    // not given.
    std::optional<std::vector<PixelBox>> putDownWithin;
};

// How much of a kept drawing a frame draws (see Canvas::beginKeptDrawing).
enum class KeptDrawing {
    direct,  // it cannot be kept here: draw as usual, and do not end it
    whole,   // draw everything
    changed, // draw what meets the changed rectangles; drawing is clipped to them
    kept,    // draw nothing: the kept pixels are the drawing
};

// Drawing with cairo in view coordinates (points); the device scale maps points to pixels.
class Canvas {
public:
    // `clearTarget`: the context's target holds nothing yet (a new picture).
    Canvas(cairo_t* cairo, double deviceScale, bool clearTarget = false);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // A canvas over a picture, scaled by the picture's scale.
    static cairo_t* createContext(const Image& image);

    // The context drawing goes to now: inside a layer, the layer's own. What the caller draws
    // through it counts as drawn into the target.
    cairo_t* cairo() {
        beforeDrawing();
        targetUntouched_ = false;
        return cr_;
    }
    double deviceScale() const { return scale_; }

    void save();
    void restore();
    void concat(const graphics::Transform& transform);

    void fill(const graphics::Path& path, const graphics::RGBA& color, bool evenOdd = false);
    void stroke(const graphics::Path& path, const graphics::RGBA& color,
                const graphics::StrokeStyle& style);
    void fillLinearGradient(const graphics::Path& path,
                            const std::vector<std::pair<double, graphics::RGBA>>& stops,
                            graphics::Point start, graphics::Point end);
    void clip(const graphics::Path& path, bool evenOdd = false);
    void paintImage(const Image& image, graphics::Rect destination, double opacity = 1);
    bool contains(const graphics::Path& path, graphics::Point point, bool evenOdd = false) const;
    bool strokeContains(const graphics::Path& path, const graphics::StrokeStyle& style,
                        graphics::Point point) const;

    // Everything drawn between these two goes into a layer that is then put down with the
    // effects. A layer given bounds (what its content covers) keeps to them, which makes
    // its effects cheaper; a shadow may still fall outside them. Layers draw on surfaces
    // kept between frames.
    void beginLayer(std::optional<graphics::Rect> bounds = std::nullopt);
    void endLayer(const LayerEffects& effects);
    // A layer whose pixels are kept in `kept` for later frames. `contentStamp` counts the
    // changes of what the content shows (none: it changes from frame to frame, as while it
    // animates). When it is the count the kept pixels were drawn at, and they would land on the
    // same pixels with the same colour adjustment, they stand for the content: answers false,
    // and the caller draws nothing before endLayer. Otherwise answers true: draw the content.
    bool beginKeptLayer(KeptLayer& kept, std::optional<uint64_t> contentStamp,
                        std::optional<graphics::Rect> bounds, const ColorAdjustment& adjustment);

    // A whole drawing (a view tree) kept between frames in `kept`, when it goes onto a target
    // that holds nothing yet and no clip narrows: then the kept pixels are copied where drawing
    // would have put them, which comes out the same. The kept pixels cover the whole target, as
    // drawing does: what is drawn there (a blur, a layer's box) reaches as far as it would.
    // `changed`: what changed since the kept drawing (null: anything may have). Answers what
    // to draw; unless `direct`, endKeptDrawing puts the pixels down.
    KeptDrawing beginKeptDrawing(KeptLayer& kept, const std::vector<graphics::Rect>* changed);
    // Draws a kept drawing's changed parts (begun `changed`) anew, one part at a time: each is
    // handed to `draw` as the area its pixels cover (in the drawing's coordinates), which what
    // is drawn there must meet, and its pixels replace the kept ones.
    void drawKeptParts(const std::function<void(const graphics::Rect& part)>& draw);
    void endKeptDrawing();
    // Ends the kept drawing without putting it down, and forgets the kept pixels (a drawing in
    // parts that read its own target: see KeptLayer::readsItsTarget).
    void dropKeptDrawing();

    // Replaces what is drawn under the rectangle with a blurred copy of it. Within a kept
    // drawing, a caller that counts the changes of what lies under the rectangle (`stamp`:
    // none while it cannot tell) keeps the blurred copy in `kept`, and a later frame at the
    // same count and place puts it down instead of reading the target: so a drawing in parts
    // need not be drawn whole for the blur's sake.
    void blurBehind(const graphics::Rect& area, double radius, KeptLayer* kept = nullptr,
                    std::optional<uint64_t> stamp = std::nullopt);

private:
    enum class LayerKind {
        plain,       // a layer on a surface of the pool
        kept,        // a layer drawn now, to be kept
        reused,      // a kept layer put down again
        drawing,     // a kept drawing drawn now, whole or in parts
        drawingKept, // a kept drawing put down as it is
    };
    struct Layer {
        Layer(cairo_t* parent, cairo_surface_t* surface, PixelBox box,
              LayerKind kind = LayerKind::plain, KeptLayer* kept = nullptr,
              std::optional<uint64_t> contentStamp = std::nullopt, KeptLayer::Place place = {})
            : parent(parent), surface(surface), box(box), kind(kind), kept(kept),
              contentStamp(contentStamp), place(place) {}

        cairo_t* parent;
        cairo_surface_t* surface; // null when none could be made: the content is dropped
        PixelBox box;
        LayerKind kind;
        KeptLayer* kept;
        std::optional<uint64_t> contentStamp;
        KeptLayer::Place place;
        // A plain layer's surface comes uncleared, and is cleared when something is first
        // drawn into it; until then it may stand for the pixels of a kept drawing put down
        // into it and nothing else (a reference to them, and their box).
        bool cleared = false;
        cairo_surface_t* adopted = nullptr;
        PixelBox adoptedBox;
        // The parent context's state, given back at the layer's end.
        bool parentUntouched = false;
        bool parentClipped = false;
        std::vector<bool> parentSaves;
    };

    void setPath(const graphics::Path& path) const;
    PixelBox deviceBox(double x0, double y0, double x1, double y1) const;
    PixelBox targetBox() const;
    PixelBox layerBox(std::optional<graphics::Rect> bounds) const;
    KeptLayer::Place placeOf(const PixelBox& box) const;
    void pushLayer(Layer layer, cairo_t* context);
    Layer popLayer();
    std::optional<Layer> popKeptDrawing();
    cairo_t* contextFor(cairo_surface_t* surface, const PixelBox& box) const;
    void drawnInto();
    // Before anything is drawn into the current target: a plain layer's surface is cleared,
    // and the kept drawing it stands for is copied in.
    void beforeDrawing();
    void fillIn(Layer& layer);
    static void putDown(cairo_t* cr, cairo_surface_t* surface, const PixelBox& box);
    static KeptLayer* keptHolding(const Layer& layer);
    cairo_surface_t* shadowMask(const Layer& layer, double sigma);
    PixelBox opaqueBox(const Layer& layer);
    cairo_surface_t* fillMask(const Layer& layer, const graphics::Path& path, bool evenOdd);
    void composite(const Layer& layer, const LayerEffects& effects);
    bool inKeptDrawing() const;
    bool inKeptDrawingTarget() const;
    cairo_surface_t* blurredCopy(cairo_surface_t* target, const PixelBox& around, double sigma);
    void putDownBlurred(cairo_surface_t* copy, const PixelBox& box);
    std::vector<PixelBox> partsOf(const std::vector<graphics::Rect>& changed,
                                  const PixelBox& box) const;
    void clipToPixels(const std::vector<PixelBox>& boxes);

    cairo_t* cr_;
    double scale_;
    PixelBox rootBox_;
    std::vector<Layer> layers_;
    // Whether nothing was drawn into the current target since it was made clear.
    bool targetUntouched_ = false;
    // Whether a clip narrows the current context, and as it was at each open save.
    bool clipped_ = false;
    std::vector<bool> saves_;
    // While a kept drawing is drawn in parts: a context that follows the drawing's saves,
    // transforms and clips but not the clip to the changed parts, so that the layers opened
    // in it get the boxes a whole drawing gives them (their shadows and blurs read all of
    // their content).
    cairo_t* unclipped_ = nullptr;
    std::vector<PixelBox> keptParts_; // of the kept drawing begun in parts
};

} // namespace platform::render
