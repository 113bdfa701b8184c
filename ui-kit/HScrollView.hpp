#pragma once

#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <functional>
#include <optional>

namespace kelvara {

using platform::ui::Color;
using platform::ui::View;

// A preference of one number, 0 by default; combining keeps the value reported last.
struct LastNumberPreference {
    using Value = double;
    static Value defaultValue() { return 0; }
    static void reduce(Value& value, const std::function<Value()>& next) { value = next(); }
};

// The three measurements a horizontal scroll view takes of itself: the visible width, the
// content's full width, and the content's left edge in the scroll view's space (0 at the
// start, negative once scrolled).
struct HorizontalScrollViewWidthPreferenceKey : LastNumberPreference {};
struct HorizontalScrollViewFullWidthPreferenceKey : LastNumberPreference {};
struct HorizontalScrollViewOffsetPreferenceKey : LastNumberPreference {};

// A horizontal scroll view without indicators that can lay a fading edge of a colour over
// its trailing edge: fully visible while more than 40 points of content lie hidden beyond
// that edge, fading out over the last 40 as the user scrolls to the end. The view keeps the
// values it first appeared with; the measured ones are replaced at the first layout.
class HScrollView {
public:
    struct Options {
        double gradientOpacity = 1.0;
        double scrollViewFullWidth = 0;
        double scrollViewWidth = 0;
        double scrollViewOffset = 0;
        std::optional<Color> gradientColor = std::nullopt; // none draws no fade
        double gradientRadius = 0;                         // 0: the fade is not clipped
    };

    // `content` is called once, here.
    HScrollView(Options options, const std::function<View()>& content)
        : options_(options), content_(content()) {}
    explicit HScrollView(const std::function<View()>& content) : HScrollView({}, content) {}

    View body(platform::ui::Context& context) const;

private:
    Options options_;
    View content_;
};

} // namespace kelvara
