/*
 * Implements View's layout modifiers. Each factory wraps the receiving view as content inside an
 * impl that answers sizeThatFits (the size it takes for a proposal) and place (its frame and its
 * content's frame). Most place methods ask the content again for its size at the frame's
 * dimensions and then align it in the frame. laysOutLike tells whether a new value can keep the
 * previous layout. Offsets, scales, z-index, ids and hiding always report true, and offsets,
 * scales and z-index act only when drawing.
 */
#include "platform/render/Canvas.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/Modifier.hpp"
#include "platform/ui/SafeValues.hpp"
#include "platform/ui/Stacks.hpp"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Takes the insets off a proposed length, never going below zero, and leaves an unspecified length
// unspecified. For example, 10 shrunk by 16 gives 0.
std::optional<double> shrink(std::optional<double> v, double by) {
    if (!v)
        return std::nullopt;
    return std::max(0.0, *v - by);
}

class PaddingImpl final : public ModifierImpl {
public:
    PaddingImpl(View content, EdgeInsets insets)
        : ModifierImpl(std::move(content)), insets_(insets) {}
    bool laysOutLike(const ViewImpl& previous) const override {
        return insets_ == static_cast<const PaddingImpl&>(previous).insets_;
    }
    std::optional<std::vector<Rect>> frameChangeArea(const Node&, const Rect&,
                                                     const Rect&) const override {
        return onlyContentDrawn();
    }
    // Offers the child the room left inside the insets, then adds the insets back. For example,
    // width 100 with 8 leading and 8 trailing proposes 84, and a child that answers 60 makes the
    // padding 76 wide.
    Size sizeThatFits(Node& node, ProposedSize p) const override {
        const double h = insets_.leading + insets_.trailing;
        const double v = insets_.top + insets_.bottom;
        const Size s = node.child(0).sizeThatFits({shrink(p.width, h), shrink(p.height, v)});
        return {std::max(0.0, s.width + h), std::max(0.0, s.height + v)};
    }
    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        // The child fills the frame less the insets, clamped at zero when the insets are larger
        // than the frame.
        node.child(0).place(
            Rect::make(frame.minX() + insets_.leading, frame.minY() + insets_.top,
                       std::max(0.0, frame.width() - insets_.leading - insets_.trailing),
                       std::max(0.0, frame.height() - insets_.top - insets_.bottom)));
    }

private:
    EdgeInsets insets_;
};

class FixedFrameImpl final : public ModifierImpl {
public:
    FixedFrameImpl(View content, std::optional<double> w, std::optional<double> h, Alignment a)
        : ModifierImpl(std::move(content)), width_(safeLength(w)), height_(safeLength(h)),
          alignment_(a) {}
    bool laysOutLike(const ViewImpl& previous) const override {
        const auto& p = static_cast<const FixedFrameImpl&>(previous);
        return width_ == p.width_ && height_ == p.height_ && alignment_ == p.alignment_;
    }
    std::optional<std::vector<Rect>> frameChangeArea(const Node&, const Rect&,
                                                     const Rect&) const override {
        return onlyContentDrawn();
    }
    Size sizeThatFits(Node& node, ProposedSize p) const override {
        // With both lengths fixed, the child is not asked at all.
        if (width_ && height_) {
            return {*width_, *height_};
        }
        // A fixed axis is proposed to the child at its length and reported as that length,
        // whatever the child answers. A free axis passes the parent's proposal and the child's
        // answer through. For example, width 50 with no height and a child answering (30, 20)
        // gives (50, 20).
        const Size s =
            node.child(0).sizeThatFits({width_ ? width_ : p.width, height_ ? height_ : p.height});
        return {width_.value_or(s.width), height_.value_or(s.height)};
    }
    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        // Fixed lengths take precedence over the frame's own. The child, sized at that proposal,
        // is aligned in the frame and may end up smaller or larger than it.
        const ProposedSize childProposal{width_.value_or(frame.width()),
                                         height_.value_or(frame.height())};
        const Size s = node.child(0).sizeThatFits(childProposal);
        node.child(0).place(Rect{alignedOrigin(frame, s, alignment_), s});
    }

private:
    std::optional<double> width_, height_;
    Alignment alignment_;
};

// The min, ideal and max lengths of a flexible frame along one axis. Each one limits only when it
// is set.
struct Bounds {
    std::optional<double> min, ideal, max;
    bool operator==(const Bounds&) const = default;

    // An unspecified proposal becomes the ideal length when there is one.
    std::optional<double> proposal(std::optional<double> p) const {
        if (!p && ideal)
            p = ideal;
        return p;
    }
    // Clamps the length offered to the content into [min, max]. Min is applied last, so it wins
    // when min exceeds max.
    std::optional<double> childProposal(std::optional<double> p) const {
        if (!p)
            return p;
        double v = *p;
        if (max)
            v = std::min(v, *max);
        if (min)
            v = std::max(v, *min);
        return v;
    }
    // With min set, the child's length is capped at the proposal and then raised to min. With max
    // set, it is raised to the proposal and then capped at max. For example, min 100, max 300,
    // proposal 250 and child 80 give 250; max only with a child of 80 and proposal 250 also gives
    // 250, so a max lets the frame grow to the proposal.
    double result(double child, std::optional<double> p) const {
        double r = child;
        if (min)
            r = std::max(*min, std::min(r, p.value_or(r)));
        if (max)
            r = std::min(*max, std::max(r, p.value_or(r)));
        return r;
    }
};

class FlexibleFrameImpl final : public ModifierImpl {
public:
    FlexibleFrameImpl(View content, Bounds w, Bounds h, Alignment a)
        : ModifierImpl(std::move(content)), w_(w), h_(h), alignment_(a) {}
    bool laysOutLike(const ViewImpl& previous) const override {
        const auto& p = static_cast<const FlexibleFrameImpl&>(previous);
        return w_ == p.w_ && h_ == p.h_ && alignment_ == p.alignment_;
    }
    std::optional<std::vector<Rect>> frameChangeArea(const Node&, const Rect&,
                                                     const Rect&) const override {
        return onlyContentDrawn();
    }
    // The content is placed at the width the frame takes (see place). Given another width
    // than the one it was asked about and chose, it may take another height (a text wraps).
    Size sizeThatFits(Node& node, ProposedSize p) const override {
        const auto pw = w_.proposal(p.width);
        const auto ph = h_.proposal(p.height);
        const auto asked = w_.childProposal(pw);
        Size s = node.child(0).sizeThatFits({asked, h_.childProposal(ph)});
        const double width = w_.result(s.width, pw);
        const auto given = w_.childProposal(width);
        // The content is asked again only when the width it will be given differs from the one it
        // answered. For example, with only maxWidth 300, no proposed width and a text whose ideal
        // width is 500, asked is none and the frame is 300 wide. So the text is asked again at 300
        // for its wrapped height.
        if (given != asked && width != s.width) {
            s.height = node.child(0).sizeThatFits({given, h_.childProposal(ph)}).height;
        }
        return {width, h_.result(s.height, ph)};
    }
    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        // The content is offered the frame's size clamped into the bounds, then aligned within the
        // frame.
        const Size s = node.child(0).sizeThatFits(
            {w_.childProposal(frame.width()), h_.childProposal(frame.height())});
        node.child(0).place(Rect{alignedOrigin(frame, s, alignment_), s});
    }

private:
    Bounds w_, h_;
    Alignment alignment_;
};

class FixedSizeImpl final : public ModifierImpl {
public:
    FixedSizeImpl(View content, bool h, bool v) : ModifierImpl(std::move(content)), h_(h), v_(v) {}
    bool laysOutLike(const ViewImpl& previous) const override {
        const auto& p = static_cast<const FixedSizeImpl&>(previous);
        return h_ == p.h_ && v_ == p.v_;
    }
    Size sizeThatFits(Node& node, ProposedSize p) const override {
        // A fixed axis drops its proposal, so the child takes its ideal length there. Place then
        // centres the child in the frame even when it overflows.
        return node.child(0).sizeThatFits(proposal(p));
    }
    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        const Size s = node.child(0).sizeThatFits(proposal(ProposedSize::of(frame.size)));
        node.child(0).place(Rect{alignedOrigin(frame, s, Alignment::center()), s});
    }

private:
    ProposedSize proposal(ProposedSize p) const {
        return {h_ ? std::nullopt : p.width, v_ ? std::nullopt : p.height};
    }
    bool h_, v_;
};

class LayoutPriorityImpl final : public ModifierImpl {
public:
    LayoutPriorityImpl(View content, double priority)
        : ModifierImpl(std::move(content)), priority_(priority) {}
    // The stack around it shares its length out by the priority.
    bool laysOutLike(const ViewImpl& previous) const override {
        return priority_ == static_cast<const LayoutPriorityImpl&>(previous).priority_;
    }
    double layoutPriority(const Node&) const override { return priority_; }

private:
    double priority_;
};

class AspectRatioImpl final : public ModifierImpl {
public:
    AspectRatioImpl(View content, std::optional<double> ratio, bool fill)
        : ModifierImpl(std::move(content)), ratio_(ratio), fill_(fill) {}
    bool laysOutLike(const ViewImpl& previous) const override {
        const auto& p = static_cast<const AspectRatioImpl&>(previous);
        return ratio_ == p.ratio_ && fill_ == p.fill_;
    }
    Size sizeThatFits(Node& node, ProposedSize p) const override {
        return node.child(0).sizeThatFits(ProposedSize::of(target(node, p)));
    }
    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        const Size s = node.child(0).sizeThatFits(
            ProposedSize::of(target(node, ProposedSize::of(frame.size))));
        node.child(0).place(Rect{alignedOrigin(frame, s, Alignment::center()), s});
    }

private:
    // Chooses the size offered to the child. An unset ratio takes the child's ideal width over
    // height (1 when that height is zero), and a ratio at or below zero becomes 1. With no
    // proposal, the ideal size is returned as it is; with one proposed axis, the other follows
    // from the ratio. For example, ratio 2 and proposal 100×80: 100/2 = 50 ≤ 80, so fit gives
    // 100×50 and fill gives 160×80.
    Size target(Node& node, ProposedSize p) const {
        double r = ratio_.value_or(0);
        Size ideal{};
        // The child's ideal size is measured only when the ratio or a proposed length is missing.
        if (!ratio_ || !p.width || !p.height) {
            ideal = node.child(0).sizeThatFits({});
        }
        if (!ratio_) {
            r = ideal.height > 0 ? ideal.width / ideal.height : 1;
        }
        if (r <= 0)
            r = 1;
        if (!p.width && !p.height) {
            return ideal;
        }
        if (!p.width)
            return {*p.height * r, *p.height};
        if (!p.height)
            return {*p.width, *p.width / r};
        const double w = *p.width, h = *p.height;
        // With both axes proposed, fit takes the largest size inside the proposal and fill the
        // smallest size covering it. Fill inverts which axis limits.
        const bool widthLimits = (w / r <= h) != fill_;
        return widthLimits ? Size{w, w / r} : Size{h * r, h};
    }
    std::optional<double> ratio_;
    bool fill_;
};

class TransformImpl final : public ModifierImpl {
public:
    enum class Kind { offset, scale };
    TransformImpl(View content, Kind kind, double x, double y, UnitPoint anchor)
        : ModifierImpl(std::move(content)), kind_(kind), x_(x), y_(y), anchor_(anchor) {}
    // It lays out as its content does, whatever its value.
    bool laysOutLike(const ViewImpl&) const override { return true; }

    // Hands the value to the node as an animatable under the update's transaction before updating
    // the content. contentTransform reads it back through node.animatable, with the new value as
    // the default.
    void update(Node& node, Updater& updater) const override {
        node.setAnimatable(kind_ == Kind::offset ? AnimatableId::offset : AnimatableId::scale,
                           {x_, y_}, updater.transaction);
        ModifierImpl::update(node, updater);
    }
    std::optional<Transform> contentTransform(const Node& node) const override {
        const int id = kind_ == Kind::offset ? AnimatableId::offset : AnimatableId::scale;
        const auto v = node.animatable(id, {x_, y_});
        if (kind_ == Kind::offset) {
            return Transform::translation(v[0], v[1]);
        }
        // Scaling is about the anchor point of the presented frame: move the anchor to the origin,
        // scale, then move it back. For example, with frame (0, 0, 100, 40), centre anchor and
        // scale 2, the point (50, 20) stays put and (0, 0) goes to (-50, -20).
        const Rect f = node.presentedFrame();
        const double ax = f.minX() + anchor_.x * f.width();
        const double ay = f.minY() + anchor_.y * f.height();
        return Transform::translation(-ax, -ay)
            .then(Transform::scale(v[0], v[1]))
            .then(Transform::translation(ax, ay));
    }

private:
    Kind kind_;
    double x_, y_;
    UnitPoint anchor_;
};

// A view drawn behind or in front of the content, sized to it.
class SecondaryImpl final : public ViewImpl {
public:
    SecondaryImpl(View content, View secondary, Alignment alignment, bool behind)
        : content_(std::move(content)), secondary_(std::move(secondary)), alignment_(alignment),
          behind_(behind) {}
    // The content's place is the view's; the other view's follows from the alignment.
    bool laysOutLike(const ViewImpl& previous) const override {
        const auto& p = static_cast<const SecondaryImpl&>(previous);
        return alignment_ == p.alignment_ && behind_ == p.behind_;
    }

    // The background is keyed before the content and the overlay after it. So the secondary view
    // is child 0 when behind and child 1 otherwise, which content() and secondary() rely on.
    void update(Node& node, Updater& updater) const override {
        if (behind_) {
            updater.reconcile(node, {{"background", secondary_}, {"0", content_}},
                              node.environmentPtr());
        } else {
            updater.reconcile(node, {{"0", content_}, {"overlay", secondary_}},
                              node.environmentPtr());
        }
    }
    Node& content(const Node& node) const { return node.child(behind_ ? 1 : 0); }
    Node& secondary(const Node& node) const { return node.child(behind_ ? 0 : 1); }

    // The size is the content's alone. In place, the secondary view is offered the resulting frame
    // size and may extend past the frame when it answers larger.
    Size sizeThatFits(Node& node, ProposedSize p) const override {
        return content(node).sizeThatFits(p);
    }
    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        content(node).place(frame);
        const Size s = secondary(node).sizeThatFits(ProposedSize::of(frame.size));
        secondary(node).place(Rect{alignedOrigin(frame, s, alignment_), s});
    }
    // Priority, z-order, transition and explicit id all come from the content. Wrapping a view in
    // a background or overlay leaves how its stack and transitions treat it unchanged.
    double layoutPriority(const Node& node) const override {
        return content(node).view().layoutPriority(content(node));
    }
    double zIndex(const Node& node) const override {
        return content(node).view().zIndex(content(node));
    }
    const Transition* transition() const override { return content_.impl().transition(); }
    std::optional<std::string> explicitId() const override { return content_.impl().explicitId(); }

private:
    View content_;
    View secondary_;
    Alignment alignment_;
    bool behind_;
};

class ZIndexImpl final : public ModifierImpl {
public:
    ZIndexImpl(View content, double z) : ModifierImpl(std::move(content)), z_(z) {}
    // It orders the drawing, not the layout.
    bool laysOutLike(const ViewImpl&) const override { return true; }
    double zIndex(const Node&) const override { return z_; }
    // Only a different z-index counts as a drawing change; the environment flag is ignored.
    bool drawsLike(const ViewImpl& previous, bool) const override {
        return z_ == static_cast<const ZIndexImpl&>(previous).z_;
    }

private:
    double z_;
};

class IdImpl final : public ModifierImpl {
public:
    IdImpl(View content, std::string id) : ModifierImpl(std::move(content)), id_(std::move(id)) {}
    // Another id is another child to the parent, which notes the change itself.
    bool laysOutLike(const ViewImpl&) const override { return true; }
    std::optional<std::string> explicitId() const override { return id_; }
    std::optional<std::string> ownId() const override { return id_; }

private:
    std::string id_;
};

class HiddenImpl final : public ModifierImpl {
public:
    using ModifierImpl::ModifierImpl;
    bool laysOutLike(const ViewImpl&) const override { return true; }
    // Layout is left to ModifierImpl, while drawing and hit testing do nothing. So hidden content
    // is neither drawn nor reached by a press.
    void draw(const Node&, DrawContext&) const override {}
    bool hitTest(Node&, Point, std::vector<Node*>&) const override { return false; }
};

} // namespace

View View::padding(double amount) const {
    return padding(Edge::all, amount);
}
View View::padding() const {
    return padding(Edge::all, kDefaultPadding);
}
View View::padding(EdgeSet edges) const {
    return padding(edges, kDefaultPadding);
}

// Each edge in the set gets the amount, and the other edges keep EdgeInsets' defaults.
View View::padding(EdgeSet edges, double amount) const {
    EdgeInsets insets;
    if (edges.contains(Edge::top))
        insets.top = amount;
    if (edges.contains(Edge::leading))
        insets.leading = amount;
    if (edges.contains(Edge::bottom))
        insets.bottom = amount;
    if (edges.contains(Edge::trailing))
        insets.trailing = amount;
    return padding(insets);
}

View View::padding(EdgeInsets insets) const {
    return View(std::make_shared<const PaddingImpl>(*this, insets));
}

// Any min, ideal or max length makes the frame flexible. A fixed width or height given with them
// goes into a fixed frame inside it, so the fixed lengths size the content and the bounds size the
// outer frame. For example, width 80 with maxHeight 200 gives a flexible frame around a fixed
// frame 80 wide.
View View::frame(const FrameOptions& o) const {
    const bool flexible =
        o.minWidth || o.idealWidth || o.maxWidth || o.minHeight || o.idealHeight || o.maxHeight;
    if (!flexible) {
        return View(std::make_shared<const FixedFrameImpl>(*this, o.width, o.height, o.alignment));
    }
    Bounds w{o.minWidth, o.idealWidth, o.maxWidth};
    Bounds h{o.minHeight, o.idealHeight, o.maxHeight};
    View inner = *this;
    if (o.width || o.height) {
        inner = View(std::make_shared<const FixedFrameImpl>(*this, o.width, o.height, o.alignment));
    }
    return View(std::make_shared<const FlexibleFrameImpl>(inner, w, h, o.alignment));
}

// Both lengths are given, so this is always a fixed frame and the content is never asked for its
// size.
View View::frame(double width, double height, Alignment alignment) const {
    return View(std::make_shared<const FixedFrameImpl>(*this, width, height, alignment));
}

View View::fixedSize(bool horizontal, bool vertical) const {
    return View(std::make_shared<const FixedSizeImpl>(*this, horizontal, vertical));
}

View View::layoutPriority(double priority) const {
    return View(std::make_shared<const LayoutPriorityImpl>(*this, priority));
}

View View::aspectRatio(std::optional<double> ratio, bool fill) const {
    return View(std::make_shared<const AspectRatioImpl>(*this, ratio, fill));
}

View View::offset(double x, double y) const {
    return View(std::make_shared<const TransformImpl>(*this, TransformImpl::Kind::offset, x, y,
                                                      UnitPoint::center()));
}

// A single factor scales both axes alike about the anchor.
View View::scaleEffect(double scale, UnitPoint anchor) const {
    return scaleEffect(scale, scale, anchor);
}

View View::scaleEffect(double x, double y, UnitPoint anchor) const {
    return View(
        std::make_shared<const TransformImpl>(*this, TransformImpl::Kind::scale, x, y, anchor));
}

View View::background(const View& view, Alignment alignment) const {
    return View(std::make_shared<const SecondaryImpl>(*this, view, alignment, true));
}

View View::overlay(const View& view, Alignment alignment) const {
    return View(std::make_shared<const SecondaryImpl>(*this, view, alignment, false));
}

View View::zIndex(double z) const {
    return View(std::make_shared<const ZIndexImpl>(*this, z));
}

View View::id(const std::string& identity) const {
    return View(std::make_shared<const IdImpl>(*this, identity));
}

View View::hidden() const {
    return View(std::make_shared<const HiddenImpl>(*this));
}

} // namespace platform::ui
