#include "ui-kit/HScrollView.hpp"

#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui-kit/LayoutHelpers.hpp"

#include <algorithm>

namespace kelvara {

namespace ui = platform::ui;

namespace {

constexpr double kFadeLength = 40;
constexpr const char* kScrollSpace = "scroll";

// What the body keeps across re-creations of the value.
struct Measures {
    ui::State<double> opacity;
    ui::State<double> fullWidth;
    ui::State<double> width;
    ui::State<double> offset;

    // The fade follows the content still hidden beyond the trailing edge, at once.
    void store(const ui::State<double>& measure, double value) const {
        ui::withTransaction({.animation = std::nullopt, .disablesAnimations = true}, [&] {
            measure.set(value);
            const double hidden = fullWidth.get() + offset.get() - width.get();
            opacity.set(std::min(std::max(hidden, 0.0), kFadeLength) / kFadeLength);
        });
    }
};

// The content at least as wide as the view, with the two readers that report its size, its
// place in the scroll space and the visible width.
View scroller(const View& content, ui::Size visible, const Measures& m) {
    const View measured = ui::ZStack(
        {content.frame({.height = visible.height}).frame({.minWidth = visible.width}),
         ui::GeometryReader([](const ui::GeometryProxy& proxy) {
             return View(Color::clear())
                 .preference<HorizontalScrollViewFullWidthPreferenceKey>(proxy.size().width)
                 .preference<HorizontalScrollViewOffsetPreferenceKey>(
                     proxy.frame(ui::CoordinateSpace::named(kScrollSpace)).minX());
         }),
         View(Color::clear()).preference<HorizontalScrollViewWidthPreferenceKey>(visible.width)});
    return ui::ScrollView(ui::ScrollAxis::horizontal, false, measured)
        .coordinateSpace(kScrollSpace)
        .onPreferenceChange<HorizontalScrollViewOffsetPreferenceKey>(
            [m](const double& v) { m.store(m.offset, v); })
        .onPreferenceChange<HorizontalScrollViewFullWidthPreferenceKey>(
            [m](const double& v) { m.store(m.fullWidth, v); })
        .onPreferenceChange<HorizontalScrollViewWidthPreferenceKey>(
            [m](const double& v) { m.store(m.width, v); });
}

// The colour at the trailing edge fading to nothing a fifth of the way in; it takes no hits.
View fade(const Color& color, double radius, double opacity) {
    View gradient = ui::Rectangle().fill(ui::LinearGradient{
        .stops = {{0, color}, {1, color.opacity(0)}},
        .startPoint = ui::UnitPoint::trailing(),
        .endPoint = {0.8, 0.5},
    });
    if (radius > 0) {
        gradient = gradient.clipShape(ui::RoundedRectangle(radius, ui::CornerStyle::continuous));
    }
    return fillFrame(gradient).allowsHitTesting(false).opacity(opacity);
}

} // namespace

View HScrollView::body(ui::Context& context) const {
    const Measures m{
        context.state(options_.gradientOpacity), context.state(options_.scrollViewFullWidth),
        context.state(options_.scrollViewWidth), context.state(options_.scrollViewOffset)};
    const std::optional<Color> color = context.state(options_.gradientColor).get();
    const double radius = context.state(options_.gradientRadius);
    const View content = content_;
    const double opacity = m.opacity;
    return ui::GeometryReader([content, m, color, radius, opacity](const ui::GeometryProxy& proxy) {
        std::vector<View> layers{scroller(content, proxy.size(), m)};
        if (color) {
            layers.push_back(fade(*color, radius, opacity));
        }
        return ui::ZStack(ui::Alignment::topLeading(), layers);
    });
}

} // namespace kelvara
