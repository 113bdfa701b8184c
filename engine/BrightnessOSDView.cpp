#include "engine/BrightnessOSDView.hpp"

#include "foundation/VisualEffectBlur.hpp"
#include "platform/ui/UI.hpp"

#include <optional>

namespace noctavo {

using namespace platform::ui;

namespace {

constexpr int64_t kOSDMaterial = 26;

View material() {
    return View(kelvara::VisualEffectBlur{kOSDMaterial,
                                          kelvara::VisualEffectBlur::BlendingMode::behindWindow,
                                          kelvara::VisualEffectBlur::State::active, std::nullopt});
}

Shape line(double fromX, double toX) {
    Path path;
    path.move({fromX, 0});
    path.addLine({toX, 0});
    return PathShape(path);
}

View icon(const std::string& image) {
    return Image::system(image)
        .resizable()
        .aspectRatio(std::nullopt)
        .frame(osdSize * 0.5, osdSize * 0.5)
        .font(Font::system(48, FontWeight::light, FontDesign::rounded))
        .foregroundColor(Color::primary());
}

View label(const std::string& text) {
    return Text(text)
        .font(Font::system(12, FontWeight::semibold, FontDesign::rounded))
        .foregroundColor(Color::secondary());
}

// The parts that never change are made once: an update finds the very same values and skips
// them.
const View& track() {
    static const auto* view = new View(
        line(0, 161).stroke(Color::black().opacity(0.9), StrokeStyle{.lineWidth = 8, .dash = {}}));
    return *view;
}

const View& background() {
    static const auto* view =
        new View(material().clipShape(RoundedRectangle(18, CornerStyle::continuous)));
    return *view;
}

// The material tinted with the fill colour, kept for the colour last asked for: a press finds
// the very same value and skips it.
const View& tinted(const Color& fill) {
    struct Kept {
        Color fill;
        View view;
    };
    static auto* kept = new std::optional<Kept>();
    if (!*kept || !((*kept)->fill == fill)) {
        kept->emplace(Kept{fill, material().overlay(View(fill))});
    }
    return (*kept)->view;
}

// The symbol over the word. Its own view, observing only its part of the state: a new level
// leaves it as it was.
struct OSDSymbol {
    std::shared_ptr<OSDState> osd;
    bool operator==(const OSDSymbol&) const = default;
    View body(Context& context) const {
        context.observe(osd->symbol());
        return VStack({icon(osd->image.get()), label(osd->text.get())});
    }
};

// The level: the tinted material cut to a dashed stroke of 9-point segments with 1-point gaps.
// Its own view, observing only its part of the state: a press re-evaluates it and nothing
// else.
struct OSDLevel {
    std::shared_ptr<OSDState> osd;
    bool operator==(const OSDLevel&) const = default;
    View body(Context& context) const {
        context.observe(osd->level());
        const float value = osd->value.get();
        const auto& color = osd->color.get();
        const double glowRadius = osd->glowRadius.get();
        const Color fill = color.value_or(
            context.colorScheme() == ColorScheme::dark ? Color::white() : Color::clear());
        const Color glow = glowRadius == 0 ? Color::clear() : color.value_or(Color::clear());
        return tinted(fill)
            .clipShape(
                line(1, value * 160.0).strokedPath(StrokeStyle{.lineWidth = 12, .dash = {9, 1}}))
            .shadow(glow, glowRadius * value, 0, 0)
            .animation(Animation::easeOut(0.15), value);
    }
};

} // namespace

// Observes nothing itself: its parts observe their parts of the state. The bar is the level
// over its track.
View BrightnessOSDView::body(Context&) const {
    // The level sits 3 points above the track's middle; its offset is put here, outside the
    // part a press re-evaluates.
    const View bar = ZStack({track(), View(OSDLevel{osd}).offset(0, -3)}).offset(0, osdSize * 0.78);
    // 20 points left and right, 40 at the bottom and 20 at the top.
    return ZStack({View(OSDSymbol{osd}), bar})
        .padding(EdgeInsets{.top = 20, .leading = 20, .bottom = 40, .trailing = 20})
        .background(background())
        .frame(osdSize, osdSize)
        .fixedSize();
}

} // namespace noctavo
