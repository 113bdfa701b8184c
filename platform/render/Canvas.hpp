#pragma once

#include "platform/graphics/BlendMode.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/render/Image.hpp"
#include "platform/render/PixelFilters.hpp"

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
};

// Drawing with cairo in view coordinates (points); the device scale maps points to pixels.
class Canvas {
public:
    Canvas(cairo_t* cairo, double deviceScale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // A canvas over a picture, scaled by the picture's scale.
    static cairo_t* createContext(const Image& image);

    // The context drawing goes to now: inside a layer, the layer's own.
    cairo_t* cairo() const { return cr_; }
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

    // Replaces what is drawn under the rectangle with a blurred copy of it.
    void blurBehind(const graphics::Rect& area, double radius);

private:
    // A rectangle of whole pixels in the device space of the canvas's own surface.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
        PixelBox intersection(const PixelBox& other) const;
    };
    struct Layer {
        cairo_t* parent;
        cairo_surface_t* surface; // null when none could be made: the content is dropped
        PixelBox box;
    };

    void setPath(const graphics::Path& path) const;
    PixelBox deviceBox(double x0, double y0, double x1, double y1) const;
    PixelBox targetBox() const;
    void composite(const Layer& layer, const LayerEffects& effects);

    cairo_t* cr_;
    double scale_;
    PixelBox rootBox_;
    std::vector<Layer> layers_;
};

} // namespace platform::render
