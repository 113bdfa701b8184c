#include "engine/BrightnessOSDView.hpp"

#include "foundation/VisualEffectBlur.hpp"
#include "platform/ui/UI.hpp"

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

// The symbol over the word. Its own view with plain inputs: a change of the level alone
// leaves its body as it was.
struct OSDSymbol {
    std::string image;
    std::string text;
    bool operator==(const OSDSymbol&) const = default;
    View body(Context&) const { return VStack({icon(image), label(text)}); }
};

// The track under the level, and the level itself: the material tinted with the fill colour,
// cut to a dashed stroke of 9-point segments with 1-point gaps.
View bar(float value, const std::optional<Color>& color, double glowRadius, ColorScheme scheme) {
    const Color fill =
        color.value_or(scheme == ColorScheme::dark ? Color::white() : Color::clear());
    const Color glow = glowRadius == 0 ? Color::clear() : color.value_or(Color::clear());
    const View level =
        material()
            .overlay(View(fill))
            .clipShape(
                line(1, value * 160.0).strokedPath(StrokeStyle{.lineWidth = 12, .dash = {9, 1}}))
            .offset(0, -3)
            .shadow(glow, glowRadius * value, 0, 0)
            .animation(Animation::easeOut(0.15), value);
    return ZStack({track(), level}).offset(0, osdSize * 0.78);
}

} // namespace

View BrightnessOSDView::body(Context& context) const {
    const auto state = context.observe(osd);
    const View content = ZStack({View(OSDSymbol{state->image.get(), state->text.get()}),
                                 bar(state->value.get(), state->color.get(),
                                     state->glowRadius.get(), context.colorScheme())});
    return content.padding(Edge::horizontal, 20)
        .padding(Edge::bottom, 40)
        .padding(Edge::top, 20)
        .background(background())
        .frame(osdSize, osdSize)
        .fixedSize();
}

} // namespace noctavo
