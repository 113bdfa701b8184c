#pragma once

#include "platform/ui/View.hpp"

#include <optional>

namespace platform::ui {

class Node;

enum class ScrollAxis { horizontal, vertical };

// A view that shows part of a longer content and moves it under the scroll wheel and the
// trackpad. The content is offered the scroll view's size across the axis and its ideal
// length along it; it starts at the leading (or top) edge and is drawn and hit only inside
// the scroll view's frame. The offset (how far the content has moved, in points) stays
// within [0, content length − visible length], so a content shorter than the view does
// not move. Named coordinate spaces and geometry readers inside see the content where it
// moved to. Indicators, when shown, are a thin bar along the trailing (or bottom) edge.
View ScrollView(ScrollAxis axis, bool showsIndicators, View content);

// What the host's scroll-wheel routing asks of a scroll view's node. Deltas are in points,
// positive towards the end of the content (down, or to the right).
class Scrollable {
public:
    virtual ~Scrollable() = default;
    virtual ScrollAxis scrollAxis() const = 0;
    // Whether moving by the delta would move the content at all.
    virtual bool canScroll(const Node& node, double delta) const = 0;
    // Moves the content by the delta, kept within its range; answers whether it moved.
    virtual bool scrollBy(Node& node, double delta) const = 0;
};

// The offset of the first scroll view at or below the node (following first children);
// none when there is none.
std::optional<double> scrollOffset(const Node& node);

} // namespace platform::ui
