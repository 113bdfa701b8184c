/*
 * Builds the slider from a GeometryReader that stacks a background, a bottom-anchored value fill
 * and an optional symbol, clipped to a continuous rounded rectangle. Each layout pass makes a Live
 * value holding the binding, the measured height, the tint and the view-state handles, and the
 * drag and hover closures each capture a copy of it. A drag maps the pointer's y to a value.
 * Entering the tile subscribes to scroll-wheel events in a ScrollSubscriptions object kept in view
 * state, and leaving it drops them. Going active sets the shared adjusting flag and springs the
 * scale and tint; going normal undoes both.
 */
#include "ui-kit/HomekitSlider.hpp"

#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Gesture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/ScrollWheelEvents.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kelvara {

namespace ui = platform::ui;
using platform::appkit::Event;

namespace {

// A value from 0 to 1; a value that is not a number counts as 0, so the slider only ever
// writes values inside its range.
float clampedUnit(float value) {
    // For example, 1.3 gives 1, -0.2 gives 0 and 0.4 stays 0.4.
    return std::isnan(value) || value <= 0 ? 0.f : value > 1 ? 1.f : value;
}

// The fill's height for a bound value: values above 1 overflow (the tile clips them); a
// negative or non-finite value draws no fill.
double fillHeight(double height, float value) {
    // With height 160 and value 0.25 this gives 40; with value 1.5 it gives 240, which is taller
    // than the tile.
    const double h = height * value;
    return std::isfinite(h) && h > 0 ? h : 0;
}

// The quick spring for entering the active look; normalSpring is the slower one for returning to
// rest.
ui::Animation activeSpring() {
    return ui::Animation::interactiveSpring(0.15, 0.85, 0.25);
}
ui::Animation normalSpring() {
    return ui::Animation::spring(0.5, 1.0, 0);
}

// The scroll-wheel subscriptions of one tile: one more at every pointer entry, all ended at
// every exit.
struct ScrollSubscriptions {
    // Held through a shared_ptr in view state, so the subscriptions outlive each re-evaluation of
    // body and every Live copy reaches the same vector.
    std::vector<platform::reactive::AnyCancellable> subs;
};

} // namespace

// What the handlers act on: the binding, the tile height as laid out and the view state.
struct HomekitSlider::Live {
    Binding<float> percentage;
    // The height reported by the GeometryReader, not the option; setFromY divides by it.
    double height;
    Color activeTint;
    ui::State<double> scale;
    ui::State<Color> colorMultiply;
    // Shared, so the hover-exit handler can end subscriptions made by an earlier entry.
    std::shared_ptr<ScrollSubscriptions> listener;

    void becomeActive() const {
        // Only the first event of an adjustment, seen while the scale is still at rest, raises the
        // flag and starts the spring. Later drag or scroll events return here, so the spring is
        // not restarted on every step.
        if (scale.get() != 1.0) {
            return;
        }
        // The flag is process-wide and is raised before the animation, so readers see it even
        // while the tile is still growing.
        adjusting() = true;
        ui::withAnimation(activeSpring(), [&] {
            scale.set(kActiveScale);
            colorMultiply.set(activeTint);
        });
    }

    void becomeNormal() const {
        // Unconditional, so ending a drag or leaving the tile always lowers the flag and restores
        // scale and tint.
        adjusting() = false;
        ui::withAnimation(normalSpring(), [&] {
            scale.set(1.0);
            colorMultiply.set(Color::white());
        });
    }

    void setFromY(double y) const {
        // y counts down from the tile's top. With height 160, y = 40 gives 0.75; a point below the
        // tile (y = 200) gives 0, and one above it (y = -20) gives 1.125, which is clamped to 1.
        percentage.set(clampedUnit(static_cast<float>((height - y) / height)));
    }

    void onDragChanged(double y) const {
        becomeActive();
        setFromY(y);
    }

    void onDragEnded(double y) const {
        // The normal look is restored before the final value is written, so that write happens
        // outside the active spring.
        becomeNormal();
        setFromY(y);
    }

    void onHover(bool entered) const {
        if (!entered) {
            becomeNormal();
            // Brings a value set out of range elsewhere, e.g. 1.2, back to 1 when the pointer
            // leaves.
            percentage.set(clampedUnit(percentage.get()));
            // Ends every subscription added by earlier entries, however many entries stacked them
            // up.
            listener->subs.clear();
            return;
        }
        Live self = *this;
        self.listener.reset(); // the subscription must not keep its own holder alive
        listener->subs.push_back(
            onScrollWheel([self](const std::optional<Event>& e) { self.handleScrollWheel(e); }));
    }

    void handleScrollWheel(const std::optional<Event>& e) const {
        // A missing event, a horizontal component or no vertical movement ends the adjustment as
        // leaving does, but keeps the subscription alive.
        if (!e || e->deltaX != 0 || e->scrollingDeltaY == 0) {
            becomeNormal();
            percentage.set(clampedUnit(percentage.get()));
            return;
        }
        becomeActive();
        const auto dy = static_cast<float>(e->scrollingDeltaY);
        // Unless the direction is inverted, scrollingDeltaY 10 gives step 0.1; with inversion it
        // gives -0.1. So 100 points of scrolling cover the whole range.
        const float step = (e->isDirectionInvertedFromDevice ? dy : -dy) / -100;
        // min caps the top; the next line floors at 0 and maps NaN to 0. For example, 0.95 + 0.1
        // becomes 1.
        const float next = std::min(percentage.get() + step, 1.f);
        percentage.set(next <= 0 || std::isnan(next) ? 0.f : next);
    }
};

Atomic<bool>& HomekitSlider::adjusting() {
    // Created on first use, never deleted, and shared by every tile.
    static auto* flag = new Atomic<bool>(false);
    return *flag;
}

View HomekitSlider::body(ui::Context& context) const {
    (void)context.colorScheme(); // held, as the environment's colour scheme
    // Each state reads its option only when the slider first appears; later changes to options_
    // leave these values as they are.
    const double width = context.state(options_.sliderWidth);
    const double height = context.state(options_.sliderHeight);
    const double imageSize = context.state(options_.imageSize);
    const double radius = context.state(options_.radius);
    const auto image = context.state(options_.image).get();
    const auto color = context.state(options_.color).get();
    const auto hoverColor = context.state(options_.hoverColor).get();
    const Color backgroundColor = context.state(options_.backgroundColor);
    const auto colorMultiply = context.state(Color::white());
    const auto scale = context.state(1.0);
    // The subscription holder lives in view state, so the same object survives re-evaluations of
    // body.
    const auto listener = context.state(std::make_shared<ScrollSubscriptions>()).get();

    // Read once per evaluation; the fill height and the ease-out animation below both use this
    // value.
    const float value = percentage.get();
    const Binding<float> bound = percentage;
    const Color tint = hoverColor.value_or(accent());
    const Color fill = color.value_or(accent());
    const Color multiply = colorMultiply.get();
    return ui::GeometryReader([=](const ui::GeometryProxy& proxy) {
               const double H = proxy.size().height;
               // Rebuilt on each layout with the current height, so drag positions map onto the
               // size actually laid out.
               const Live live{bound, H, tint, scale, colorMultiply, listener};
               std::vector<View> layers{ui::Rectangle().fill(backgroundColor),
                                        ui::Rectangle().fill(fill).colorMultiply(multiply).frame(
                                            {.height = fillHeight(H, value)})};
               if (image) {
                   layers.push_back(ui::Image::system(*image)
                                        .resizable()
                                        .frame(imageSize, imageSize, ui::Alignment::bottom())
                                        .font(ui::Font::body().withWeight(ui::FontWeight::medium))
                                        .frame(width, height)
                                        .foregroundColor(Color::white().opacity(0.4))
                                        .blendMode(ui::BlendMode::exclusion));
               }
               return ui::ZStack(ui::Alignment::bottom(), std::move(layers))
                   .frame(width, height)
                   .clipShape(ui::RoundedRectangle(radius, ui::CornerStyle::continuous))
                   .simultaneousGesture(ui::DragGesture{.minimumDistance = 0}
                                            .onChanged([live](const ui::DragGestureValue& v) {
                                                live.onDragChanged(v.location.y);
                                            })
                                            .onEnded([live](const ui::DragGestureValue& v) {
                                                live.onDragEnded(v.location.y);
                                            }))
                   .animation(ui::Animation::easeOut(0.1), value)
                   .scaleEffect(scale.get())
                   .onHover([live](bool entered) { live.onHover(entered); });
           })
        .frame(width, height);
}

} // namespace kelvara
