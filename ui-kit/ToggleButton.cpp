/*
 * Provides a toggle-like button style whose face colour, label colour, scale and brightness follow
 * the bound flag, the hover state and the pressed state. The constructor resolves the corner
 * radius and copies the options into private fields. sameAs compares two styles by binding and by
 * those fields. makeBody seeds a state cell from each field and adds a hover cell. Hover changes
 * are animated and only tracked while the button is enabled.
 */
#include "ui-kit/ToggleButton.hpp"

#include "platform/ui/Shape.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui-kit/HoverWhileEnabled.hpp"
#include "ui-kit/Luminance.hpp"

namespace kelvara {

using platform::ui::CornerStyle;
using platform::ui::FrameOptions;
using platform::ui::RoundedRectangle;
namespace Edge = platform::ui::Edge;

namespace {

// The fill opacity: 0.75 when on and 0.15 when off, each raised by 0.05 while the pointer is over
// the button.
double faceOpacity(bool on, bool hovering) {
    if (on) {
        return hovering ? 0.8 : 0.75;
    }
    return hovering ? 0.2 : 0.15;
}

} // namespace

// The textColor option is not stored. Radius resolves in order: the explicit radius, then 0.4 ×
// height, so a height of 30 gives 12, then 8.
ToggleButton::ToggleButton(Binding<bool> isOn, const Options& o)
    : isOn(std::move(isOn)), color_(o.color), scale_(o.scale), width_(o.width), height_(o.height),
      radius_(o.radius   ? *o.radius
              : o.height ? 0.4 * *o.height
                         : 8),
      horizontalPadding_(o.horizontalPadding), verticalPadding_(o.verticalPadding), noFG_(o.noFG) {}

bool ToggleButton::sameAs(const platform::ui::ButtonStyle& other) const {
    // Any style of another type compares unequal. The binding matches only when it shares
    // callbacks with the other one.
    const auto* toggle = dynamic_cast<const ToggleButton*>(&other);
    return toggle && isOn.sharesCallbacks(toggle->isOn) && color_ == toggle->color_ &&
           scale_ == toggle->scale_ && width_ == toggle->width_ && height_ == toggle->height_ &&
           radius_ == toggle->radius_ && horizontalPadding_ == toggle->horizontalPadding_ &&
           verticalPadding_ == toggle->verticalPadding_ && noFG_ == toggle->noFG_;
}

View ToggleButton::makeBody(const platform::ui::ButtonConfiguration& configuration,
                            platform::ui::Context& context) const {
    // Each value is seeded from its field on the first body call, so later option changes on the
    // same button are not drawn.
    const Color color = context.state(color_);
    (void)context.state(Color::primary()); // textColor: kept, not drawn
    (void)context.state(scale_);           // scale: kept, not drawn
    const auto width = context.state(width_).get();
    const auto height = context.state(height_).get();
    const double radius = context.state(radius_);
    const double hp = context.state(horizontalPadding_);
    const double vp = context.state(verticalPadding_);
    // Starts as not hovering. It is written only by the hover callback below.
    const auto hovering = context.state(false);
    const bool noFG = context.state(noFG_);
    const bool enabled = context.isEnabled();
    const bool on = isOn.get();

    View label = configuration.label;
    if (!noFG) {
        // While on, the label colour comes from textColor(color), which is chosen from the fill's
        // luminance. While off, it is primary.
        label = label.foregroundColor(on ? textColor(color) : Color::primary());
    }
    const View face = label.padding(Edge::vertical, vp)
                          .padding(Edge::horizontal, hp)
                          .background(RoundedRectangle(radius, CornerStyle::continuous)
                                          .fill(color.opacity(faceOpacity(on, *hovering)))
                                          .frame(FrameOptions{.width = width, .height = height}))
                          .brightness(*hovering ? 0.05 : 0)
                          .contrast(*hovering ? 1.02 : 1)
                          .scaleEffect(configuration.isPressed ? 1.02
                                       : *hovering             ? 1.05
                                                               : 1)
                          .contentShape(platform::ui::Rectangle());
    return hoverWhileEnabled(face, enabled,
                             [hovering](bool inside) {
                                 // Hover changes fade in over 0.1 seconds, and the opacity,
                                 // brightness, contrast and scale all follow them.
                                 platform::ui::withAnimation(platform::ui::Animation::easeOut(0.1),
                                                             [&] { hovering.set(inside); });
                             })
        .opacity(enabled ? 1 : 0.6);
}

} // namespace kelvara
