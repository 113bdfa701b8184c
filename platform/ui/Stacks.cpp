/*
 * Builds the stack layouts (HStack, VStack, ZStack) and the views they treat specially: Spacer,
 * Divider and ForEach. One StackImpl serves both linear axes; it measures each child offered zero
 * and infinite length, sorts the children into claims and shares the offered length out in that
 * order. sizeThatFits and place both run the same layout, and place then lays the children end to
 * end, aligned across the stack. Spacers and dividers read their stack's axis, the spacer through
 * the stack's own measuring and the divider through its parent node. ForEach flattens its items
 * into keyed children for the updater.
 */
#include "platform/ui/Stacks.hpp"

#include "platform/render/Canvas.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/Updater.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace platform::ui {

namespace {

enum class Axis { horizontal, vertical };

// Main is the length along the stack's axis and cross the length across it: width and height for a
// horizontal stack, the reverse for a vertical one. make and makeSize rebuild a proposal or a size
// from the two.
double mainOf(Axis axis, Size s) {
    return axis == Axis::horizontal ? s.width : s.height;
}
double crossOf(Axis axis, Size s) {
    return axis == Axis::horizontal ? s.height : s.width;
}
std::optional<double> mainOf(Axis axis, ProposedSize p) {
    return axis == Axis::horizontal ? p.width : p.height;
}
std::optional<double> crossOf(Axis axis, ProposedSize p) {
    return axis == Axis::horizontal ? p.height : p.width;
}
ProposedSize make(Axis axis, std::optional<double> main, std::optional<double> cross) {
    return axis == Axis::horizontal ? ProposedSize{main, cross} : ProposedSize{cross, main};
}
Size makeSize(Axis axis, double main, double cross) {
    return axis == Axis::horizontal ? Size{main, cross} : Size{cross, main};
}

class StackImpl final : public ViewImpl {
public:
    StackImpl(Axis axis, Alignment alignment, std::optional<double> spacing,
              std::vector<View> children)
        : axis_(axis), alignment_(alignment), spacing_(spacing), children_(std::move(children)) {}
    // Children that come, go or move note the change as the stack updates them.
    bool laysOutLike(const ViewImpl& previous) const override {
        const auto& p = static_cast<const StackImpl&>(previous);
        return axis_ == p.axis_ && alignment_ == p.alignment_ && spacing_ == p.spacing_;
    }
    std::optional<std::vector<Rect>> frameChangeArea(const Node&, const Rect&,
                                                     const Rect&) const override {
        return onlyContentDrawn();
    }

    Axis axis() const { return axis_; }

    void update(Node& node, Updater& updater) const override {
        updater.reconcile(node, Updater::keyed(children_), node.environmentPtr());
    }

    // Measuring runs the same layout that place runs, so a stack offered the same size measures
    // and places alike.
    Size sizeThatFits(Node& node, ProposedSize proposal) const override {
        return layout(node, proposal).size;
    }

    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        // The layout is run again with the frame's size as the proposal, because the frame may
        // differ from any size measured before.
        const Layout l = layout(node, ProposedSize::of(frame.size));
        double position = axis_ == Axis::horizontal ? frame.minX() : frame.minY();
        for (size_t i = 0; i < node.childCount(); ++i) {
            Node& child = node.child(i);
            const Size size = l.sizes[i];
            // The leading space is zero before the first child and next to spacers. With spacing 8
            // and children 30 and 20 wide starting at x 0, the origins are 0 and 38.
            position += l.leadingSpace[i];
            Point origin;
            if (axis_ == Axis::horizontal) {
                // A horizontal stack aligns only by the vertical part of its alignment, inside the
                // frame's height; a vertical stack uses only the horizontal part.
                origin = {position, frame.minY() + alignedOffset(alignment_.vertical,
                                                                 frame.height(), size.height)};
            } else {
                origin = {frame.minX() +
                              alignedOffset(alignment_.horizontal, frame.width(), size.width),
                          position};
            }
            child.place(Rect{origin, size});
            position += mainOf(axis_, size);
        }
    }

private:
    // Sizes and leading spaces are indexed like the node's children; the stack's total size is
    // stored beside them.
    struct Layout {
        std::vector<Size> sizes;
        std::vector<double> leadingSpace;
        Size size;
    };

    Size childSize(Node& child, ProposedSize p) const {
        // A spacer takes the offered main length but never less than its minimum, and nothing
        // across. With minimum 8, an offer of 50 gives 50 and an offer of 0 or none gives 8.
        if (child.view().isSpacer()) {
            const double minLength = child.view().spacerMinLength().value_or(kDefaultSpacing);
            const auto main = mainOf(axis_, p);
            return makeSize(axis_, std::max(minLength, main.value_or(minLength)), 0);
        }
        return child.sizeThatFits(p);
    }

    Layout layout(Node& node, ProposedSize proposal) const {
        const size_t n = node.childCount();
        // Empty children keep a default size and zero space, and they take no part in spacing or
        // sharing.
        Layout l{std::vector<Size>(n), std::vector<double>(n, 0), {}};
        const double spacing = spacing_.value_or(kDefaultSpacing);
        double totalSpacing = 0;
        int previous = -1;
        for (size_t i = 0; i < n; ++i) {
            const ViewImpl& v = node.child(i).view();
            if (v.isEmpty()) {
                continue;
            }
            // Spacing goes between neighbouring non-empty children unless either one is a spacer.
            // With the default spacing, three texts get 16 in total, and text, spacer, text gets
            // none.
            if (previous >= 0 && !v.isSpacer() && !node.child(previous).view().isSpacer()) {
                l.leadingSpace[i] = spacing;
                totalSpacing += spacing;
            }
            previous = static_cast<int>(i);
        }
        const auto cross = crossOf(axis_, proposal);
        const auto main = mainOf(axis_, proposal);
        // With no main length on offer, each child is asked for its ideal length. Otherwise the
        // offered length, less the spacing, is shared out.
        if (!main) {
            for (size_t i = 0; i < n; ++i) {
                if (!node.child(i).view().isEmpty()) {
                    l.sizes[i] = childSize(node.child(i), make(axis_, std::nullopt, cross));
                }
            }
        } else {
            distribute(node, *main - totalSpacing, cross, l);
        }
        // The stack's length is the children's lengths plus the spacing, and its cross size is
        // that of the largest child.
        double mainTotal = totalSpacing, crossMax = 0;
        for (size_t i = 0; i < n; ++i) {
            mainTotal += mainOf(axis_, l.sizes[i]);
            crossMax = std::max(crossMax, crossOf(axis_, l.sizes[i]));
        }
        l.size = makeSize(axis_, mainTotal, crossMax);
        return l;
    }

    // One child's claim on the stack's length: its layout priority, its length when offered
    // none, and how much more it takes when offered all (its flexibility).
    struct Claim {
        size_t index;
        double priority;
        bool spacer;
        double minimum;
        double flexibility;
    };

    std::vector<Claim> claims(Node& node, std::optional<double> cross) const {
        std::vector<Claim> claims;
        for (size_t i = 0; i < node.childCount(); ++i) {
            Node& child = node.child(i);
            if (child.view().isEmpty()) {
                continue;
            }
            // Each child is measured twice, offered zero and infinite length. A text taking 20 and
            // 90 has minimum 20 and flexibility 70; a spacer's flexibility is infinite.
            const double lo = mainOf(axis_, childSize(child, make(axis_, 0.0, cross)));
            const double hi = mainOf(axis_, childSize(child, make(axis_, infinity, cross)));
            claims.push_back(
                {i, child.view().layoutPriority(child), child.view().isSpacer(), lo, hi - lo});
        }
        // Higher priorities first; within one, the least flexible first and spacers last.
        std::stable_sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) {
            // The sort is stable, so claims that compare equal keep their children's order.
            if (a.priority != b.priority)
                return a.priority > b.priority;
            if (a.spacer != b.spacer)
                return b.spacer;
            return a.flexibility < b.flexibility;
        });
        return claims;
    }

    // Shares the available length out. Every child is sure of its minimum; what is left above
    // the minimums goes to one priority after the other. Within a priority each child in turn
    // is offered its minimum and an equal share of what is still left, the spacers last and
    // only among themselves, so that a spacer takes no more than the others leave.
    void distribute(Node& node, double available, std::optional<double> cross, Layout& l) const {
        const std::vector<Claim> order = claims(node, cross);
        // Left may fall below zero when the minimums exceed the available length. The offers below
        // are then clamped at zero.
        double left = available;
        for (const Claim& c : order) {
            left -= c.minimum;
        }
        for (size_t start = 0, end = 0; start < order.size(); start = end) {
            size_t others = 0, spacers = 0;
            // Each pass takes one run of equal priority and counts its spacers and other children,
            // so that shares divide only within the run.
            for (end = start; end < order.size() && order[end].priority == order[start].priority;
                 ++end) {
                ++(order[end].spacer ? spacers : others);
            }
            for (size_t k = start; k < end; ++k) {
                const Claim& c = order[k];
                // The post-decrement divides by the number still waiting, this child included.
                // Example, with 100 available, A (minimum 20, at most 30), B (minimum 10) and a
                // spacer (minimum 8): left is 62. A is offered 20 + 31 and takes 30. B is offered
                // 10 + 52. The spacer is offered 8 + 0.
                const double share = left / static_cast<double>(c.spacer ? spacers-- : others--);
                const double offer = std::max(0.0, c.minimum + share);
                const Size s = childSize(node.child(c.index), make(axis_, offer, cross));
                l.sizes[c.index] = s;
                // A child that takes less than its offer leaves the rest to those after it, and
                // one that takes more reduces what they get.
                left -= mainOf(axis_, s) - c.minimum;
            }
        }
    }

    Axis axis_;
    Alignment alignment_;
    std::optional<double> spacing_;
    std::vector<View> children_;
};

class ZStackImpl final : public ViewImpl {
public:
    ZStackImpl(Alignment alignment, std::vector<View> children)
        : alignment_(alignment), children_(std::move(children)) {}
    bool laysOutLike(const ViewImpl& previous) const override {
        return alignment_ == static_cast<const ZStackImpl&>(previous).alignment_;
    }
    std::optional<std::vector<Rect>> frameChangeArea(const Node&, const Rect&,
                                                     const Rect&) const override {
        return onlyContentDrawn();
    }

    void update(Node& node, Updater& updater) const override {
        updater.reconcile(node, Updater::keyed(children_), node.environmentPtr());
    }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override {
        Size size;
        // Each non-empty child gets the whole proposal; the size is the widest width and the
        // tallest height among them.
        for (const auto& c : node.children()) {
            if (c->view().isEmpty())
                continue;
            const Size s = c->sizeThatFits(proposal);
            size.width = std::max(size.width, s.width);
            size.height = std::max(size.height, s.height);
        }
        return size;
    }
    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        for (const auto& c : node.children()) {
            // Each child is measured again against the frame's size and aligned inside the frame.
            // Unlike measuring, placing includes empty children.
            const Size s = c->sizeThatFits(ProposedSize::of(frame.size));
            c->place(Rect{alignedOrigin(frame, s, alignment_), s});
        }
    }

private:
    Alignment alignment_;
    std::vector<View> children_;
};

class SpacerImpl final : public ViewImpl {
public:
    explicit SpacerImpl(std::optional<double> minLength) : minLength_(minLength) {}
    bool equals(const ViewImpl& o) const override {
        return minLength_ == static_cast<const SpacerImpl&>(o).minLength_;
    }
    bool isSpacer() const override { return true; }
    std::optional<double> spacerMinLength() const override { return minLength_; }
    // Outside a stack a spacer takes what it is offered.
    Size sizeThatFits(Node&, ProposedSize proposal) const override {
        // Outside a stack, each axis takes the offer, at least the minimum. With no minimum given,
        // the offer {none, 40} gives {8, 40}.
        const double m = minLength_.value_or(kDefaultSpacing);
        return {std::max(m, proposal.width.value_or(m)), std::max(m, proposal.height.value_or(m))};
    }
    void place(Node& node, Rect frame) const override { node.setFrame(frame); }

private:
    std::optional<double> minLength_;
};

class DividerImpl final : public ViewImpl {
public:
    bool equals(const ViewImpl&) const override { return true; }
    // Only an environment change redraws it, because the separator colour is resolved from the
    // environment's appearance.
    bool drawsLike(const ViewImpl&, bool environmentChanged) const override {
        return !environmentChanged;
    }
    std::optional<double> paintedMargin(const Node&) const override { return 1; }
    // Across the stack it is in: a horizontal line in a vertical stack, and the reverse.
    Size sizeThatFits(Node& node, ProposedSize proposal) const override {
        const Node* parent = node.parent();
        const bool inHStack = parent && isHorizontalStack(*parent);
        if (inHStack) {
            return {1, proposal.height.value_or(1)};
        }
        return {proposal.width.value_or(1), 1};
    }
    void place(Node& node, Rect frame) const override { node.setFrame(frame); }
    void draw(const Node& node, DrawContext& context) const override {
        Path p;
        p.addRect(node.presentedFrame());
        context.canvas.fill(
            p, Color::system(SystemColor::separator).resolve(node.environment().appearance));
    }
    static bool isHorizontalStack(const Node& node);
};

class ForEachImpl final : public ViewImpl {
public:
    explicit ForEachImpl(std::vector<std::pair<std::string, View>> children)
        : children_(std::move(children)) {}
    bool flattens() const override { return true; }
    void flatten(std::vector<std::pair<std::string, View>>& out,
                 const std::string& prefix) const override {
        for (const auto& [id, view] : children_) {
            // Keys join the prefix, a "#" and the item's id, so the id "a" under an empty prefix
            // becomes "#a".
            out.emplace_back(prefix + "#" + id, view);
        }
    }
    void update(Node& node, Updater& updater) const override {
        KeyedViews keyed;
        // Updating on its own uses an empty prefix, so the children are reconciled under the same
        // keys that flattening gives with no prefix.
        flatten(keyed, "");
        updater.reconcile(node, keyed, node.environmentPtr());
    }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override {
        return node.largestChildSize(proposal);
    }

private:
    std::vector<std::pair<std::string, View>> children_;
};

// A parent that is not a StackImpl, such as a ZStack, counts as not horizontal, so a divider
// inside it is drawn as a horizontal line.
bool DividerImpl::isHorizontalStack(const Node& node) {
    const auto* stack = dynamic_cast<const StackImpl*>(&node.view());
    return stack && stack->axis() == Axis::horizontal;
}

} // namespace

View HStack(std::vector<View> children) {
    return HStack(HStackOptions{}, std::move(children));
}

// The horizontal part is fixed at centre; a horizontal stack never reads it.
View HStack(HStackOptions options, std::vector<View> children) {
    return View(std::make_shared<const StackImpl>(
        Axis::horizontal, Alignment{HorizontalAlignment::center, options.alignment},
        options.spacing, std::move(children)));
}

View VStack(std::vector<View> children) {
    return VStack(VStackOptions{}, std::move(children));
}

// The vertical part is fixed at centre; a vertical stack never reads it.
View VStack(VStackOptions options, std::vector<View> children) {
    return View(std::make_shared<const StackImpl>(
        Axis::vertical, Alignment{options.alignment, VerticalAlignment::center}, options.spacing,
        std::move(children)));
}

View ZStack(std::vector<View> children) {
    return ZStack(Alignment::center(), std::move(children));
}

View ZStack(Alignment alignment, std::vector<View> children) {
    return View(std::make_shared<const ZStackImpl>(alignment, std::move(children)));
}

View Spacer(std::optional<double> minLength) {
    return View(std::make_shared<const SpacerImpl>(minLength));
}

View Divider() {
    return View(std::make_shared<const DividerImpl>());
}

View ForEachKeyed(std::vector<std::pair<std::string, View>> children) {
    return View(std::make_shared<const ForEachImpl>(std::move(children)));
}

} // namespace platform::ui
