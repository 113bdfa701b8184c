#pragma once

#include "platform/appkit/Appearance.hpp"
#include "platform/appkit/Color.hpp"
#include "platform/appkit/Layer.hpp"
#include "platform/appkit/TimingFunction.hpp"
#include "platform/appkit/View.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/reactive/Publisher.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelvara {

// The layer background of a view (`bg`): absent without a layer or a background colour.
// Writing makes the view layer-backed; off the main thread the write is queued to the main
// queue.
std::optional<platform::appkit::Color> bg(const platform::appkit::View& view);
void setBg(const std::shared_ptr<platform::appkit::View>& view,
           std::optional<platform::appkit::Color> color);

// The layer corner radius of a view (`radius`): absent without a layer. Writing makes the
// view layer-backed, sets the radius (0 when absent) and always makes the corners
// continuous.
std::optional<float> radius(const platform::appkit::View& view);
void setRadius(platform::appkit::View& view, std::optional<float> radius);

// Adds a transition to the view's layer under the key; nothing without a layer.
void transition(platform::appkit::View& view, double duration = 0.25,
                const std::string& type = "fade", const std::string& subtype = "", float start = 0,
                float end = 1, platform::appkit::TimingFunctionPtr easing = nullptr,
                const std::string& key = platform::appkit::kTransitionKey);

// Replaces every tracking area of the view with one over `rect` (the view's bounds when
// absent) owned by `owner` (the view itself when null), reporting entering and leaving while
// the application is active, and cursor updates too when asked.
void refreshTrackingAreas(const std::shared_ptr<platform::appkit::View>& view,
                          std::optional<platform::Rect> rect = std::nullopt,
                          std::shared_ptr<const void> owner = nullptr, bool cursorUpdate = false);

// Centres the view's frame on the rectangle along the chosen axes; the size stays.
void centerWithin(platform::appkit::View& view, const platform::Rect& rect, bool horizontally,
                  bool vertically);
// The same on another view's visible rectangle (its bounds).
void centerIn(platform::appkit::View& view, const platform::appkit::View& other, bool horizontally,
              bool vertically);

// Shakes the window sideways by its width times the intensity, three times each way over
// the duration, and leaves it where it was.
void shake(const std::shared_ptr<platform::appkit::Window>& window, double intensity,
           double duration);

// Exactly the dark aqua and vibrant dark appearances.
bool isDark(const platform::appkit::Appearance& appearance);

// `View.if`: the transformed view when the condition holds, else the view unchanged, as
// the two cases of one conditional view.
platform::ui::View
if_(const platform::ui::View& view, bool condition,
    const std::function<platform::ui::View(const platform::ui::View&)>& transform);
// `View.ifLet`: the same, with an optional value the transform receives when present.
template <class T>
platform::ui::View
ifLet(const platform::ui::View& view, const std::optional<T>& value,
      const std::function<platform::ui::View(const platform::ui::View&, const T&)>& transform) {
    return platform::ui::Conditional(value.has_value(), value ? transform(view, *value) : view,
                                     view);
}

// A change publisher with delivery moved to the main run loop.
template <class T>
platform::reactive::Publisher<T> onMainRunLoop(const platform::reactive::Publisher<T>& publisher) {
    return publisher.receiveOnMain();
}

// The binding of the opposite truth value: reads negate, writes store the negation.
platform::ui::Binding<bool> negated(const platform::ui::Binding<bool>& binding);

// Predicates over a member (a field or a const member function) of a value.
template <class Member>
auto negated(Member member) {
    return [member](const auto& root) { return !std::invoke(member, root); };
}
template <class Member>
auto isSome(Member member) {
    return [member](const auto& root) { return std::invoke(member, root).has_value(); };
}
template <class Member, class Value>
auto keyPathEquals(Member member, Value value) {
    return [member, value](const auto& root) { return std::invoke(member, root) == value; };
}
template <class Member, class Value>
auto keyPathNotEquals(Member member, Value value) {
    return [member, value](const auto& root) { return !(std::invoke(member, root) == value); };
}

} // namespace kelvara

// `!binding`, found with the binding type.
namespace platform::ui {
inline Binding<bool> operator!(const Binding<bool>& binding) {
    return kelvara::negated(binding);
}
} // namespace platform::ui
