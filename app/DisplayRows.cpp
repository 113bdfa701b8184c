/*
 * Builds the panel's brightness rows. One row is "All displays", driving the master level, and
 * each display gets one more; a row is a centred column of a title, a sun slider, and controls
 * that appear while the pointer is over the row. Every row keeps its own hover state, set inside
 * an instant-spring animation, so controls that appear on hover change opacity within that
 * animation. A display row shows its exclude toggle only while at least two online displays
 * without dummies exist. It shows a two-line reason whenever the display gives one. The JSON
 * snapshot uses the same static helpers, so it reports the same things.
 */
#include "app/DisplayRows.hpp"

#include "app/ContentView.hpp"
#include "engine/EngineBindings.hpp"
#include "foundation/AnimationPresets.hpp"
#include "platform/ui/Controls.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/Transition.hpp"
#include "ui-kit/BigSurSlider.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/ToggleButton.hpp"

#include <limits>

namespace noctavo {

using namespace platform::ui;
namespace palette = kelvara::palette;

namespace {

// Stores the hover state inside an animation with the instant spring.
void setHovering(const State<bool>& hovering, bool inside) {
    withAnimation(kelvara::Animation::instantSpring(), [&] { hovering.set(inside); });
}

View row(std::vector<View> children, const State<bool>& hovering) {
    // The pointer is over the row anywhere in its frame, as a tracking area sees it.
    return VStack(VStackOptions{HorizontalAlignment::center, 5}, std::move(children))
        .contentShape(Rectangle())
        .onHover([hovering](bool inside) { setHovering(hovering, inside); });
}

Font smallRounded(double size) {
    return Font::system(size, FontWeight::medium, FontDesign::rounded);
}

// The rows' brightness slider: the sun, at the slider's own size and track.
kelvara::BigSurSlider::Options sliderOptions(const Color& color, const Color& knobColor) {
    // Only the image and the colours are set here, and every other slider option keeps its
    // default.
    kelvara::BigSurSlider::Options slider;
    slider.image = "sun.max.fill";
    slider.color = color;
    slider.knobColor = knobColor;
    return slider;
}

// The exclude toggle's style, made once for each display the row shows: a style made anew at
// each evaluation holds a new binding, differs from the last one, and has the button's whole
// subtree updated and laid out again whenever anything in the panel changes.
struct ExcludeStyle {
    // This is compared through lock(). A display that no longer exists locks to null, which
    // differs from any display being shown, so the style is built again.
    std::weak_ptr<Display> display;
    std::shared_ptr<const kelvara::ToggleButton> style;

    const std::shared_ptr<const kelvara::ToggleButton>& of(const DisplayPtr& shown) {
        // The style is built the first time it is asked for. It is built again when the row comes
        // to show a different display; otherwise the cached object is returned unchanged.
        if (!style || display.lock() != shown) {
            kelvara::ToggleButton::Options toggle;
            toggle.color = Color::primary();
            toggle.textColor = Color::primary();
            toggle.scale = 1;
            toggle.horizontalPadding = 6;
            toggle.verticalPadding = 3;
            display = shown;
            style = std::make_shared<const kelvara::ToggleButton>(excludedBinding(shown), toggle);
        }
        return style;
    }
};

// A view shown only while `visible` keeps its place; hidden, it takes no clicks either.
View shownWhile(View view, bool visible) {
    // With opacity 0 the view still takes up its space, so the row keeps its height whether or not
    // the pointer is over it.
    return view.opacity(visible ? 1 : 0).allowsHitTesting(visible);
}

} // namespace

View AllDisplaysRowView::body(Context& context) const {
    const bool dark = context.colorScheme() == ColorScheme::dark;
    // Observing the manager makes the row evaluate again when the master level or the displays
    // change.
    context.observe(dm);
    const auto hovering = context.state(false);

    const auto slider = sliderOptions(dark ? Color::red() : palette::darkGray(),
                                      dark ? Color::red() : palette::blackGray());

    kelvara::FlatButton::Options reset;
    reset.radius = 8;
    reset.horizontalPadding = 6;
    reset.verticalPadding = 3;
    reset.shadowSize = 0;
    // The Reset button appears only while the pointer is over the row and some brightness curve
    // mapping is stored.
    const bool showReset = hovering.get() && !brightnessSplineMapping.get().empty();
    // The closure gets its own copy of this view value, so the button's action does not refer to a
    // temporary body.
    const AllDisplaysRowView self = *this;

    return row({Text("All displays")
                    .font(Font::system(24, FontWeight::black))
                    .lineLimit(1)
                    .minimumScaleFactor(std::numeric_limits<double>::min()),
                View(kelvara::BigSurSlider(masterBrightnessBinding(dm), slider))
                    .brightness(dark ? 0.1 : -0.15)
                    .shadow(Color::black().opacity(0.1), 4, 0, 3)
                    .id("slider-all"),
                shownWhile(Button(Text("Reset brightness curves"),
                                  [self] { self.resetBrightnessCurves(); })
                               .buttonStyle(std::make_shared<const kelvara::FlatButton>(reset))
                               .font(smallRounded(10))
                               .transition(Transition::scaleEffect())
                               .id("reset"),
                           showReset)
                    .padding(Edge::top, 4)},
               hovering);
}

// The stored curves are cleared first. Then every online, non-excluded display without dummies is
// set to the master level, so with a master of 0.6 each of them becomes 0.6. Excluded displays
// keep their own level.
void AllDisplaysRowView::resetBrightnessCurves() const {
    brightnessSplineMapping.set({});
    for (const auto& display : dm->onlineWithoutDummiesNonExcluded.get()) {
        display->setBrightness(dm->brightness().get());
    }
}

std::pair<std::string, std::string> DisplayRowView::disabledReasonText(const std::string& reason) {
    // The first line is always the same text. The second line puts "display " in front of the
    // reason as it was given.
    return {"Can't dim brightness when", "display " + reason};
}

bool DisplayRowView::showsExclude(const DisplayManager& dm) {
    // The toggle is shown at two or more such displays and hidden when there is one.
    return dm.onlineWithoutDummies.get().size() >= 2;
}

void DisplayRowView::toggleExcluded() const {
    display->setExcluded(!display->excluded().get());
}

View DisplayRowView::body(Context& context) const {
    const bool dark = context.colorScheme() == ColorScheme::dark;
    context.observe(display);
    context.observe(dm);
    const auto hovering = context.state(false);
    // The display id as text makes the console ids "slider-<id>" and "exclude-<id>".
    const std::string id = std::to_string(display->id());
    const Color color = dark ? palette::peach() : palette::lightOrange();

    const auto slider = sliderOptions(color, color);

    FrameOptions nameFrame;
    // The name gets 187.5 points, three quarters of 250. It shrinks to 75% of its size before
    // being cut in the middle.
    nameFrame.width = 0.75 * popoverRowWidth;
    std::vector<View> children{Text(display->name())
                                   .font(Font::system(21, FontWeight::heavy))
                                   .frame(nameFrame)
                                   .lineLimit(1)
                                   .minimumScaleFactor(0.75)
                                   .truncationMode(TruncationMode::middle),
                               View(kelvara::BigSurSlider(brightnessBinding(display), slider))
                                   .shadow(Color::black().opacity(0.05), 4, 0, 3)
                                   .disabled(!display->canChangeBrightness().get())
                                   .id("slider-" + id)};

    if (showsExclude(*dm)) {
        const DisplayRowView self = *this;
        // The holder lives in the row's state, so each evaluation gets back the same ExcludeStyle
        // and its cached style.
        const auto excludeStyle = context.state(std::make_shared<ExcludeStyle>()).get();
        children.push_back(shownWhile(
            Button(Text("Exclude from \"All displays\""), [self] { self.toggleExcluded(); })
                .buttonStyle(excludeStyle->of(display))
                .font(smallRounded(10))
                .transition(Transition::scaleEffect())
                .id("exclude-" + id),
            hovering.get()));
    }
    if (const auto& reason = display->disabledReason().get()) {
        const auto [first, second] = disabledReasonText(*reason);
        // The two reason lines sit 2 points closer than touching and are drawn at 70% opacity.
        children.push_back(
            VStack(VStackOptions{HorizontalAlignment::center, -2}, {Text(first), Text(second)})
                .font(smallRounded(11))
                .opacity(0.7));
    }
    return row(std::move(children), hovering);
}

} // namespace noctavo
