/*
 * Implements the kit's flat button style. The constructor turns each option into a binding, and a
 * given binding wins over the plain value. `sameAs` compares stored options so equal styles can be
 * recognised. `makeBody` draws a filled rounded rectangle or circle behind the padded label and
 * adds a pressed tint, an optional shadow and hover brightness and scale effects. The pressed tint
 * is computed once, when the button appears, from the hover and face colours.
 */
#include "ui-kit/FlatButton.hpp"

#include "foundation/AnimationPresets.hpp"
#include "foundation/ViewHelpers.hpp"
#include "platform/ui/ColorComponents.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui-kit/HoverWhileEnabled.hpp"
#include "ui-kit/Palette.hpp"

namespace kelvara {

using platform::ui::Circle;
using platform::ui::CornerStyle;
using platform::ui::FrameOptions;
using platform::ui::RoundedRectangle;
namespace Edge = platform::ui::Edge;

// The face falls back to the plain colour and then to the primary colour; `pressed` falls back to
// a constant false. The whole Options struct is kept for `sameAs`.
FlatButton::FlatButton(const Options& o)
    : color(o.colorBinding.value_or(Binding<Color>::constant(o.color.value_or(Color::primary())))),
      textColor(o.textColorBinding.value_or(Binding<std::optional<Color>>::constant(o.textColor))),
      hoverColor(
          o.hoverColorBinding.value_or(Binding<std::optional<Color>>::constant(o.hoverColor))),
      width(Binding<std::optional<double>>::constant(o.width)),
      height(Binding<std::optional<double>>::constant(o.height)),
      circle(Binding<bool>::constant(o.circle)), radius(Binding<double>::constant(o.radius)),
      pressed(o.pressed.value_or(Binding<bool>::constant(false))),
      horizontalPadding_(o.horizontalPadding), verticalPadding_(o.verticalPadding),
      shadowSize_(o.shadowSize), stretch_(o.stretch), hoverColorEffects_(o.hoverColorEffects),
      hoverScaleEffects_(o.hoverScaleEffects), options_(o) {}

namespace {

// Both absent, or both present and sharing callbacks: two bindings with equal values but separate
// closures count as different.
template <class T>
bool sameBinding(const std::optional<Binding<T>>& a, const std::optional<Binding<T>>& b) {
    return a.has_value() == b.has_value() && (!a || a->sharesCallbacks(*b));
}

} // namespace

// A style of another type never matches; bindings are compared by identity of their callbacks, not
// by value.
bool FlatButton::sameAs(const platform::ui::ButtonStyle& other) const {
    const auto* flat = dynamic_cast<const FlatButton*>(&other);
    if (!flat) {
        return false;
    }
    const Options& a = options_;
    const Options& b = flat->options_;
    return a.color == b.color && a.textColor == b.textColor && a.hoverColor == b.hoverColor &&
           sameBinding(a.colorBinding, b.colorBinding) &&
           sameBinding(a.textColorBinding, b.textColorBinding) &&
           sameBinding(a.hoverColorBinding, b.hoverColorBinding) && a.width == b.width &&
           a.height == b.height && a.circle == b.circle && a.radius == b.radius &&
           sameBinding(a.pressed, b.pressed) && a.horizontalPadding == b.horizontalPadding &&
           a.verticalPadding == b.verticalPadding && a.shadowSize == b.shadowSize &&
           a.stretch == b.stretch && a.hoverColorEffects == b.hoverColorEffects &&
           a.hoverScaleEffects == b.hoverScaleEffects;
}

// With a hover colour, the tint is that colour moved half way towards white; without one, it is
// the face moved a fifth of the way towards the accent. If either colour gives no device
// components, the base colour is returned unblended.
Color FlatButton::pressedColorFor(const std::optional<Color>& hover, const Color& face) {
    const Color& base = hover ? *hover : face;
    const Color target = hover ? Color::white() : accent();
    const double fraction = hover ? 0.5 : 0.2;
    if (!platform::ui::deviceComponents(base) || !platform::ui::deviceComponents(target)) {
        return base;
    }
    return base.blended(fraction, target);
}

View FlatButton::makeBody(const platform::ui::ButtonConfiguration& configuration,
                          platform::ui::Context& context) const {
    (void)context.state(Color::white()); // colorMultiply: kept, not drawn
    (void)context.state(1.0);            // scale: kept, not drawn
    // The pressed tint starts as white, which multiplies to no change, until it is computed when
    // the button appears.
    const auto pressedColor = context.state(Color::white());
    const double hp = context.state(horizontalPadding_);
    const double vp = context.state(verticalPadding_);
    const double shadowSize = context.state(shadowSize_);
    const bool stretch = context.state(stretch_);
    const auto hovering = context.state(false);
    const bool colorEffects = context.state(hoverColorEffects_);
    const bool scaleEffects = context.state(hoverScaleEffects_);
    const bool enabled = context.isEnabled();
    // A press comes from the pointer or from outside through the `pressed` binding.
    const bool isPressed = configuration.isPressed || pressed.get();

    // The width and height act as both minimum and ideal; the maximum width is infinite only with
    // `stretch`, which lets the button fill its row.
    const FrameOptions frame{.minWidth = width.get(),
                             .idealWidth = width.get(),
                             .maxWidth =
                                 stretch ? std::optional(platform::ui::infinity) : std::nullopt,
                             .minHeight = height.get(),
                             .idealHeight = height.get()};
    View face = circle.get()
                    ? Circle().fill(color.get())
                    : RoundedRectangle(radius.get(), CornerStyle::continuous).fill(color.get());
    // Multiplying by white leaves the face as it is when not pressed.
    face = face.frame(frame).colorMultiply(isPressed ? pressedColor.get() : Color::white());
    if (shadowSize > 0) { // a shadow without blur or offset would only darken the face
        face = face.shadow(Color::black().opacity(0.33), shadowSize, 0, shadowSize * 0.66);
    }
    // The face goes behind the padded, framed label, so it covers the padding; without a text
    // colour the label uses `whiteBlack`.
    View button =
        configuration.label.foregroundColor(textColor.get().value_or(palette::whiteBlack()))
            .padding(Edge::vertical, vp)
            .padding(Edge::horizontal, hp)
            .frame(frame)
            .background(face);
    // While hovered the button brightens by 0.05 and its contrast rises to 1.01.
    button = if_(button, colorEffects, [&](const View& v) {
        return v.brightness(*hovering ? 0.05 : 0).contrast(*hovering ? 1.01 : 1);
    });
    // A press (1.02) takes precedence over hover (1.05); otherwise the scale is 1.
    button = if_(button, scaleEffects, [&](const View& v) {
        return v.scaleEffect(isPressed ? 1.02 : *hovering ? 1.05 : 1);
    });
    const auto hoverSource = hoverColor;
    const auto faceSource = color;
    // The tint is computed only on appearance, so later changes to the hover or face colours do
    // not reach it until the button appears again.
    button = button.onAppear([pressedColor, hoverSource, faceSource] {
        pressedColor.set(pressedColorFor(hoverSource.get(), faceSource.get()));
    });
    // Hover changes are animated and tracked only while enabled; a disabled button is also dimmed
    // to 0.6.
    return hoverWhileEnabled(button, enabled,
                             [hovering](bool inside) {
                                 platform::ui::withAnimation(Animation::fastSpring(),
                                                             [&] { hovering.set(inside); });
                             })
        .opacity(enabled ? 1 : 0.6);
}

} // namespace kelvara
