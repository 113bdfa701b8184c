#pragma once

#include "platform/render/Image.hpp"
#include "platform/render/PixelFilters.hpp"
#include "platform/ui/BlendMode.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Path.hpp"

#include <optional>
#include <utility>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::render {

struct Shadow {
    ui::RGBA color;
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
    ui::BlendMode blendMode = ui::BlendMode::normal;
    std::optional<Shadow> shadow;
    std::optional<ui::Path> maskPath;
    std::optional<ui::StrokeStyle> maskStroke;
    bool maskEvenOdd = false;
};

// Drawing with cairo in view coordinates (points); the device scale maps points to pixels.
class Canvas {
public:
    Canvas(cairo_t* cairo, double deviceScale) : cr_(cairo), scale_(deviceScale) {}
    // A canvas over a picture, scaled by the picture's scale.
    static cairo_t* createContext(const Image& image);

    cairo_t* cairo() const { return cr_; }
    double deviceScale() const { return scale_; }

    void save();
    void restore();
    void concat(const ui::Transform& transform);

    void fill(const ui::Path& path, const ui::RGBA& color, bool evenOdd = false);
    void stroke(const ui::Path& path, const ui::RGBA& color, const ui::StrokeStyle& style);
    void fillLinearGradient(const ui::Path& path,
                            const std::vector<std::pair<double, ui::RGBA>>& stops, ui::Point start,
                            ui::Point end);
    void clip(const ui::Path& path, bool evenOdd = false);
    void paintImage(const Image& image, ui::Rect destination, double opacity = 1);
    bool contains(const ui::Path& path, ui::Point point, bool evenOdd = false) const;
    bool strokeContains(const ui::Path& path, const ui::StrokeStyle& style, ui::Point point) const;

    // Everything drawn between these two goes into a layer that is then put down with the
    // effects. A layer given bounds (what its content covers) keeps to them, which makes
    // its effects cheaper; a shadow may still fall outside them.
    void beginLayer(std::optional<ui::Rect> bounds = std::nullopt);
    void endLayer(const LayerEffects& effects);

    // Replaces what is drawn under the rectangle with a blurred copy of it.
    void blurBehind(const ui::Rect& area, double radius);

private:
    void setPath(const ui::Path& path) const;

    cairo_t* cr_;
    double scale_;
    std::vector<bool> boundedLayers_;
};

} // namespace platform::render
