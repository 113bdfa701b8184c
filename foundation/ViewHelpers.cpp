/*
 * Small free helpers over platform views, layers and windows: layer background and corner radius,
 * layer transitions, tracking-area replacement, frame centring, a sideways window shake, a
 * dark-appearance test, conditional declarative views and an inverted boolean binding. They share
 * no state; each acts only on the objects it is given.
 */
#include "foundation/ViewHelpers.hpp"

#include "foundation/AppKitHelpers.hpp"
#include "platform/appkit/AnimationContext.hpp"

#include <array>
#include <cmath>

namespace kelvara {

using platform::appkit::View;

std::optional<platform::appkit::Color> bg(const View& view) {
    const auto* layer = view.layer();
    return layer ? layer->backgroundColor : std::nullopt;
}

void setBg(const std::shared_ptr<View>& view, std::optional<platform::appkit::Color> color) {
    applyBackgroundColor(view, color);
}

std::optional<float> radius(const View& view) {
    const auto* layer = view.layer();
    if (!layer) {
        return std::nullopt;
    }
    return static_cast<float>(layer->cornerRadius);
}

void setRadius(View& view, std::optional<float> radius) {
    // layer() is dereferenced right after this, and radius() shows that a view may lack a layer,
    // so the view is made layer-backed first.
    view.setWantsLayer(true);
    view.layer()->cornerRadius = radius.value_or(0);
    view.layer()->continuousCorners = true;
}

void transition(View& view, double duration, const std::string& type, const std::string& subtype,
                float start, float end, platform::appkit::TimingFunctionPtr easing,
                const std::string& key) {
    if (auto* layer = view.layer()) {
        layer->addTransition({type, subtype, duration, start, end, std::move(easing)}, key);
    }
}

void refreshTrackingAreas(const std::shared_ptr<View>& view, std::optional<platform::Rect> rect,
                          std::shared_ptr<const void> owner, bool cursorUpdate) {
    using platform::appkit::TrackingArea;
    // The list is read again after each removal until it is empty.
    while (!view->trackingAreas().empty()) {
        view->removeTrackingArea(view->trackingAreas().back());
    }
    uint32_t options = TrackingArea::mouseEnteredAndExited | TrackingArea::activeInActiveApp;
    if (cursorUpdate) {
        options |= TrackingArea::cursorUpdate;
    }
    // A weak reference, so the tracking area does not keep its owner alive.
    std::weak_ptr<const void> ownerRef =
        owner ? std::weak_ptr<const void>(owner) : std::weak_ptr<const void>(view);
    view->addTrackingArea(std::make_shared<const TrackingArea>(rect.value_or(view->bounds()),
                                                               options, std::move(ownerRef)));
}

void centerWithin(View& view, const platform::Rect& rect, bool horizontally, bool vertically) {
    const platform::Rect& f = view.frame();
    // For example, a rect with midX 200 and a frame 100 wide gives an origin x of 150; an axis not
    // chosen keeps its current coordinate.
    view.setFrameOrigin({horizontally ? rect.midX() - f.width() * 0.5 : f.minX(),
                         vertically ? rect.midY() - f.height() * 0.5 : f.minY()});
}

void centerIn(View& view, const View& other, bool horizontally, bool vertically) {
    centerWithin(view, other.bounds(), horizontally, vertically);
}

void shake(const std::shared_ptr<platform::appkit::Window>& window, double intensity,
           double duration) {
    const platform::Point start = window->frame().origin;
    // For example, a 400-point-wide window with intensity 0.05 moves 20 points each way.
    const double d = window->frame().width() * intensity;
    // Three strokes each way, then back to the start, at an even pace.
    const std::array<double, 8> xs{0, -d, d, -d, d, -d, d, 0};
    std::weak_ptr<platform::appkit::Window> weak = window;
    platform::appkit::AnimationContext::runAnimationGroup(
        [&](platform::appkit::AnimationContext& context) {
            context.duration = duration;
            context.timingFunction = nullptr;
            platform::appkit::AnimationContext::animate([weak, start, xs](double progress) {
                // The window is held weakly, so the animation does not keep it alive; once the
                // window is gone, frames do nothing.
                auto w = weak.lock();
                if (!w) {
                    return;
                }
                // Eight points make seven segments. Progress 0.5 gives position 3.5, so i is 3 and
                // f is 0.5, and x is start plus -d + 2d·0.5, which is exactly start. At progress
                // 1, i is capped at 6 and f is 1, which lands on xs[7], that is 0.
                const double position = std::clamp(progress, 0.0, 1.0) * (xs.size() - 1);
                const size_t i = std::min(static_cast<size_t>(position), xs.size() - 2);
                const double f = position - static_cast<double>(i);
                w->setFrameOrigin({start.x + xs[i] + (xs[i + 1] - xs[i]) * f, start.y});
            });
        });
}

bool isDark(const platform::appkit::Appearance& appearance) {
    return appearance.name == platform::appkit::Appearance::darkAqua ||
           appearance.name == platform::appkit::Appearance::vibrantDark;
}

platform::ui::View
if_(const platform::ui::View& view, bool condition,
    const std::function<platform::ui::View(const platform::ui::View&)>& transform) {
    // The transform runs only when the condition holds, yet both cases are handed to Conditional.
    return platform::ui::Conditional(condition, condition ? transform(view) : view, view);
}

platform::ui::Binding<bool> negated(const platform::ui::Binding<bool>& binding) {
    // Each closure holds its own copy of the binding.
    return platform::ui::Binding<bool>([binding] { return !binding.get(); },
                                       [binding](const bool& value) { binding.set(!value); });
}

} // namespace kelvara
