/*
 * Draws BigSurSlider: a rounded bar whose fill and knob follow a 0-to-1 percentage binding, with
 * an optional icon, value text and mark line, and a button to enable the slider, shown when it is
 * disabled and hovered. The constructor turns each option into a binding, taking the option's
 * binding if given and otherwise a constant. `body` collects bindings, context state and the
 * shared EnvState into a `Live` value, whose handlers process drag, hover and scroll-wheel input,
 * write the percentage and set EnvState's `draggingSlider` and `hoveringSlider`. Drawing runs
 * `outerStack`, then `innerStack`, then `knob` on one `Drawn` snapshot. Delayed reports sit in two
 * slots shared by every slider, and each new item cancels the one before it.
 */
#include "ui-kit/BigSurSlider.hpp"

#include "foundation/AnimationPresets.hpp"
#include "foundation/Dispatch.hpp"
#include "foundation/NumberFormatting.hpp"
#include "platform/appkit/Pointer.hpp"
#include "platform/ui/Controls.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Gesture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/SafeValues.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Transition.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/LayoutHelpers.hpp"
#include "ui-kit/Luminance.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/ScrollWheelEvents.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace ui = platform::ui;
using platform::appkit::Event;
using platform::input::EventPhase;
using platform::runtime::WorkItemPtr;

namespace {

// Stores an item in a shared slot, cancelling the one that was there.
void replace(WorkItemPtr& slot, WorkItemPtr item) {
    // Passing a null item empties the slot and cancels whatever was pending.
    if (auto previous = std::exchange(slot, std::move(item))) {
        previous->cancel();
    }
}

void setFlag(platform::reactive::Published<bool>& flag, bool value) {
    // Assigns only on a real change, so an unchanged value triggers no publish.
    if (flag.get() != value) {
        flag = value;
    }
}

// A value from 0 to 1; a value that is not a number stays not a number.
float clampedUnit(float value) {
    // NaN fails both comparisons and falls through unchanged: -0.2 gives 0, 1.5 gives 1 and 0.4
    // stays 0.4.
    return value <= 0 ? 0.f : value > 1 ? 1.f : value;
}

// The scroll-wheel subscription, made at the first qualifying pointer entry.
struct ScrollListener {
    // Stays empty until `listenForScrollWheel` subscribes.
    std::optional<platform::reactive::AnyCancellable> subscription;
};

Color textColorOr(const std::optional<Color>& color, const Color& fallback) {
    return textColor(color.value_or(fallback));
}

} // namespace

// What the slider's handlers act on: its bindings and enabled state as evaluated, the shared
// EnvState and its own view state.
struct BigSurSlider::Live {
    Binding<float> percentage;
    Binding<bool> acceptsMouseEvents;
    bool isEnabled = true;
    std::shared_ptr<EnvState> env;
    ui::State<bool> hovering;
    ui::State<platform::Point> lastCursorPosition;
    std::shared_ptr<ScrollListener> listener;

    // Drag handling and the hover reports are gated on this; scroll handling is not.
    bool acts() const { return acceptsMouseEvents.get() && isEnabled; }

    void onDragChanged(double x, double width) const {
        if (!acts()) {
            return;
        }
        // The first change of a drag only schedules the dragging mark after `kReportDelayMs`. A
        // further change while that item is still in the slot cancels it and marks the drag at
        // once.
        if (!env->draggingSlider.get()) {
            if (auto pending = std::exchange(dragWorkItem(), nullptr)) {
                pending->cancel();
                env->draggingSlider = true; // a second change within the delay marks at once
            } else {
                auto state = env;
                replace(dragWorkItem(),
                        mainAsyncAfter(kReportDelayMs, [state] { state->draggingSlider = true; }));
            }
        }
        // The fraction is taken of the full width: x 30 in a width of 120 gives 0.25. A width of 0
        // makes x/0 infinite, which clamps to 1, or NaN when x is also 0, which is kept.
        percentage.set(clampedUnit(static_cast<float>(x / width)));
    }

    void onDragEnded(double x, double width) const {
        if (!acts()) {
            return;
        }
        // Cancels a pending delayed mark so that it cannot set the flag after the drag has been
        // cleared below.
        replace(dragWorkItem(), nullptr);
        percentage.set(clampedUnit(static_cast<float>(x / width)));
        env->draggingSlider = false;
    }

    void onHover(bool entered) const {
        // Set before the `acts` check, so a disabled slider still tracks hovering, which is what
        // shows its enable button.
        hovering.set(entered);
        if (!acts()) {
            return;
        }
        if (!entered) {
            replace(hoverWorkItem(), nullptr);
            env->hoveringSlider = false;
            return;
        }
        // The cursor position at entry is kept. After the delay the hover flag is written, taking
        // the current hovering value, only if the pointer has moved since then.
        lastCursorPosition.set(platform::appkit::mouseLocation());
        auto state = env;
        auto hover = hovering;
        auto last = lastCursorPosition;
        replace(hoverWorkItem(), mainAsyncAfter(kReportDelayMs, [state, hover, last] {
                    const auto now = platform::appkit::mouseLocation();
                    if (now.x != last->x || now.y != last->y) {
                        state->hoveringSlider = hover.get();
                    }
                }));
        listenForScrollWheel();
    }

    void listenForScrollWheel() const {
        if (listener->subscription) {
            return;
        }
        // The copy keeps the bindings, `env` and the shared hover state for the handler.
        Live self = *this;
        self.listener.reset(); // the subscription must not keep its own holder alive
        listener->subscription =
            onScrollWheel([self](const std::optional<Event>& e) { self.handleScrollWheel(e); });
    }

    void handleScrollWheel(const std::optional<Event>& event) const {
        // Scrolling moves the value only while both this view and the environment report hovering,
        // and only for non-momentum events; momentum events fall through.
        if (hovering.get() && env->hoveringSlider.get()) {
            if (!event) {
                return;
            }
            if (event->momentumPhase == EventPhase::none) {
                scroll(*event);
                return;
            }
        }
        // An event with no phase whose deltas sum to zero, for example dx 3 and dy -3, clears the
        // dragging flag whether or not the pointer hovers.
        if (event && event->scrollingDeltaX + event->scrollingDeltaY == 0 &&
            event->phase == EventPhase::none) {
            setFlag(env->draggingSlider, false);
        }
    }

    void scroll(const Event& e) const {
        const auto dx = static_cast<float>(e.scrollingDeltaX);
        const auto dy = static_cast<float>(e.scrollingDeltaY);
        const bool inv = e.isDirectionInvertedFromDevice;
        // Horizontal delta adds and vertical delta subtracts, with both flipped for inverted
        // devices: a non-inverted dy of 10 gives -10.
        const float delta = (inv ? -dx : dx) + (inv ? dy : -dy);
        // Active phases mark dragging and finishing phases clear it; any other phase clears it
        // only when the delta is zero.
        switch (e.phase) {
        case EventPhase::began:
        case EventPhase::changed:
        case EventPhase::mayBegin:
            setFlag(env->draggingSlider, true);
            break;
        case EventPhase::stationary:
        case EventPhase::ended:
        case EventPhase::cancelled:
            setFlag(env->draggingSlider, false);
            break;
        default:
            if (delta == 0) {
                setFlag(env->draggingSlider, false);
            }
            break;
        }
        // Dividing by -100 makes a delta of -10 add 0.1: 0.5 becomes 0.6. The result is capped at
        // 1 and floored at 0.
        const float next = std::min(percentage.get() + delta / -100, 1.f);
        percentage.set(next <= 0 ? 0.f : next);
    }
};

WorkItemPtr& BigSurSlider::hoverWorkItem() {
    // One slot, never freed, shared by every slider, so a new hover item from any slider cancels
    // another's pending one.
    static auto* slot = new WorkItemPtr;
    return *slot;
}

WorkItemPtr& BigSurSlider::dragWorkItem() {
    static auto* slot = new WorkItemPtr;
    return *slot;
}

// The knob colour takes the knob binding, then the colour binding, then a constant of `knobColor`
// or gold. The knob text colour falls back to a constant computed from `color` or gold. The icon
// colour is always a constant: `imgColor`, else the text colour for `color`, else black. The mark
// defaults to 0, which draws no mark.
BigSurSlider::BigSurSlider(Binding<float> value, const Options& o)
    : percentage(std::move(value)),
      image(o.imageBinding.value_or(Binding<std::optional<std::string>>::constant(o.image))),
      color(o.colorBinding.value_or(Binding<std::optional<Color>>::constant(o.color))),
      backgroundColor(
          o.backgroundColorBinding.value_or(Binding<Color>::constant(o.backgroundColor))),
      knobColor(o.knobColorBinding ? *o.knobColorBinding
                : o.colorBinding   ? *o.colorBinding
                                   : Binding<std::optional<Color>>::constant(
                                         o.knobColor.value_or(palette::nsGold()))),
      knobTextColor(o.knobTextColorBinding.value_or(Binding<std::optional<Color>>::constant(
          o.knobTextColor ? o.knobTextColor : textColorOr(o.color, palette::nsGold())))),
      imgColor(Binding<Color>::constant(o.imgColor ? *o.imgColor
                                        : o.color  ? textColor(*o.color)
                                                   : Color::black())),
      showValue(o.showValue.value_or(Binding<bool>::constant(false))),
      acceptsMouseEvents(o.acceptsMouseEvents.value_or(Binding<bool>::constant(true))),
      mark(o.mark.value_or(Binding<float>::constant(0))), enable(o.enable),
      sliderWidth_(o.sliderWidth), sliderHeight_(o.sliderHeight), enableText_(o.enableText),
      lastCursorPosition_(platform::appkit::mouseLocation()) {}

View BigSurSlider::body(ui::Context& context) const {
    const bool isEnabled = context.isEnabled();
    (void)context.colorScheme(); // held, as the environment's colour scheme
    const auto env = context.environmentObject<EnvState>();
    const double sliderWidth = context.state(sliderWidth_);
    const double H = context.state(sliderHeight_);
    // Every copy of `Live` holds this holder through the shared_ptr, so the subscribe-once check
    // in `listenForScrollWheel` covers all of them.
    const auto listener = context.state(std::make_shared<ScrollListener>()).get();
    const auto hovering = context.state(false);
    const auto enableText = context.state(enableText_).get();
    const auto lastCursor = context.state(lastCursorPosition_);
    // Built anew on each evaluation and copied by value into the gesture and hover closures.
    const Live live{percentage, acceptsMouseEvents, isEnabled, env, hovering, lastCursor, listener};

    const float raw = percentage.get();
    const float p = clampedUnit(raw);
    // A NaN value fails `clampedUnit`'s comparisons and comes through as NaN, hence this check.
    const bool unsound = std::isnan(p); // draws no fill and the knob at the left end
    // The button needs all four: a disabled slider, the pointer over it, a title, and an enable
    // action.
    const bool showButton = !isEnabled && *hovering && enableText && enable;
    // The knob darkens only while a drag is marked and this view is hovered.
    const bool darkKnob = env->draggingSlider.get() && *hovering;
    const BigSurSlider self = *this;
    return ui::GeometryReader([=](const ui::GeometryProxy& proxy) {
               const double W = proxy.size().width;
               const Drawn drawn{
                   W,       H,         unsound ? 0.f : p, raw,
                   unsound, isEnabled, darkKnob,          showButton ? enableText : std::nullopt};
               return self.outerStack(drawn)
                   .frame(sliderWidth, H)
                   .clipShape(ui::RoundedRectangle(20, ui::CornerStyle::continuous))
                   .simultaneousGesture(ui::DragGesture{.minimumDistance = 0}
                                            .onChanged([live, W](const ui::DragGestureValue& v) {
                                                // The location is divided by the reader's full width
                                                // W, not by the knob's travel used in drawing.
                                                live.onDragChanged(v.location.x, W);
                                            })
                                            .onEnded([live, W](const ui::DragGestureValue& v) {
                                                live.onDragEnded(v.location.x, W);
                                            }))
                   .onHover([live](bool entered) { live.onHover(entered); });
           })
        .frame(sliderWidth, H);
}

View BigSurSlider::outerStack(const Drawn& d) const {
    View button;
    if (d.buttonTitle) {
        button = ui::Button(ui::Text(*d.buttonTitle)
                                .font(ui::Font::system(10, ui::FontWeight::medium,
                                                       ui::FontDesign::rounded)),
                            enable)
                     .buttonStyle(std::make_shared<FlatButton>(
                         FlatButton::Options{.color = palette::red().opacity(0.7),
                                             .textColor = Color::white(),
                                             .radius = 8,
                                             .horizontalPadding = 6,
                                             .verticalPadding = 2,
                                             .shadowSize = 0}))
                     // The button stays usable in the disabled slider: it is the way to
                     // enable it.
                     .environment([](ui::EnvironmentValues& e) { e.isEnabled = true; })
                     .transition(ui::Transition::scaleEffect());
        button = fillWidth(button);
    }
    // Layers in order: background, the fill and knob dimmed to 0.4 contrast and saturation when
    // disabled, then the button, animated as its title appears or goes.
    return ui::ZStack(
        ui::Alignment::leading(),
        {ui::Rectangle().fill(backgroundColor.get()),
         innerStack(d).contrast(d.isEnabled ? 1 : 0.4).saturation(d.isEnabled ? 1 : 0.4),
         ui::ZStack({button}).animation(Animation::instantSpring(), d.buttonTitle.has_value())});
}

View BigSurSlider::innerStack(const Drawn& d) const {
    const double w = d.W - d.H;
    // `w` is the knob's travel, since the knob is H wide. The fill reaches the knob's centre: W
    // 200, H 20 and p 0.5 give w 180 and a fill of 100, while p of exactly 1 fills all of W.
    const double fillWidth = d.unsound ? 0 : d.p == 1 ? d.W : d.p * w + d.H / 2;
    std::vector<View> layers{
        ui::Rectangle().fill(color.get().value_or(accent())).frame({.width = fillWidth})};
    // The icon is drawn only when the image binding holds a name. Its tint is 0.9 opaque on a
    // light colour and 0.6 on a dark one.
    if (const auto name = image.get()) {
        const Color tint = imgColor.get();
        layers.push_back(ui::Image::system(*name)
                             .resizable()
                             .frame(12, 12)
                             .font(ui::Font::body().withWeight(ui::FontWeight::heavy))
                             .frame(d.H - 7, d.H - 7)
                             .foregroundColor(tint.opacity(isLight(tint) ? 0.9 : 0.6))
                             .offset(3, 0));
    }
    // At p 1 the offset is W - H, so the knob's right edge meets the bar's end.
    layers.push_back(knob(d).offset(d.p * w, 0));
    const float markAt = mark.get();
    // Only a positive mark is drawn, and a mark above 1 sits where p = 1 would.
    if (markAt > 0) {
        layers.push_back(ui::RoundedRectangle(1, ui::CornerStyle::continuous)
                             .fill(palette::red().opacity(0.7))
                             .frame(3, d.H - 5)
                             .offset(std::min(markAt, 1.f) * w, 0)
                             .animation(Animation::fluidSpring(), markAt));
    }
    return ui::ZStack(ui::Alignment::leading(), std::move(layers));
}

View BigSurSlider::knob(const Drawn& d) const {
    const auto fill = knobColor.get();
    const ui::Shape circle = ui::Circle();
    // The shadow deepens with the raw value up to 0.3: 0.1 gives 0.1 and 0.8 gives 0.3; NaN gives
    // none.
    const float shadowOpacity = d.unsound ? 0.f : std::min(d.raw, 0.3f);
    std::vector<View> layers{
        (fill ? circle.fill(*fill) : View(circle))
            .shadow(palette::almostBlack().opacity(ui::safeOpacity(shadowOpacity)), 5, -1, 0)
            .frame(d.H, d.H, ui::Alignment::trailing())
            .brightness(d.darkKnob ? -0.2 : 0)};
    if (showValue.get()) {
        auto text =
            ui::Text(str(d.raw * 100, 0))
                .font(ui::Font::system(8, ui::FontWeight::medium, ui::FontDesign::monospaced));
        const auto tint = knobTextColor.get();
        // The text takes no hits, so presses on the knob reach the slider's drag gesture.
        layers.push_back((tint ? text.foregroundColor(*tint) : text).allowsHitTesting(false));
    }
    return ui::ZStack(std::move(layers));
}

} // namespace kelvara
