/*
 * Implements a scrolling container: ScrollViewImpl is both the view that sizes, places, draws and
 * hit-tests its one child and the Scrollable that the host's wheel routing calls. The offset and
 * its limit live in a ScrollState kept in the node's data. place recomputes the limit from the
 * content's ideal length on every layout and clamps the offset into it. scrollBy moves the offset
 * between layouts and marks the drawing changed. Placement shifts the content back by the offset,
 * drawing clips to the frame, and the indicator bar is derived from the same state, which
 * scrollOffset also reads.
 */
#include "platform/ui/ScrollView.hpp"

#include "platform/render/Canvas.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/Updater.hpp"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// How far the content has moved, and how far it can, as of the last layout.
struct ScrollState {
    // Points the content has moved back from its leading (or top) edge, kept within [0,
    // maxOffset].
    double offset = 0;
    // Content length minus visible length along the axis, floored at 0; at 0 nothing scrolls and
    // no indicator is drawn.
    double maxOffset = 0;
};

// In points: bar thickness across the axis, gap from the frame's edges, and the shortest bar drawn
// when the track allows it.
constexpr double kIndicatorThickness = 3;
constexpr double kIndicatorInset = 2;
constexpr double kIndicatorMinLength = 16;

class ScrollViewImpl final : public ViewImpl, public Scrollable {
public:
    ScrollViewImpl(ScrollAxis axis, bool showsIndicators, View content)
        : axis_(axis), showsIndicators_(showsIndicators), content_(std::move(content)) {}

    void update(Node& node, Updater& updater) const override {
        // The content is always child 0, which every other method reaches through node.child(0).
        updater.reconcileOne(node, content_, node.environmentPtr());
    }

    // As large as offered; where nothing is offered, as large as the content.
    Size sizeThatFits(Node& node, ProposedSize proposal) const override {
        // The proposal leaves the axis unspecified, so the content answers with its ideal length
        // along it.
        const Size content = node.child(0).sizeThatFits(contentProposal(proposal));
        auto side = [](std::optional<double> offered, double fallback) {
            // A missing or infinite offer falls back to the content's size; a negative one becomes
            // 0.
            return offered && std::isfinite(*offered) ? std::max(0.0, *offered) : fallback;
        };
        return {side(proposal.width, content.width), side(proposal.height, content.height)};
    }

    // It places its content by the offset it keeps, which wheel events move.
    bool laysOutByInputsAlone(const Node&) const override { return false; }
    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        Node& content = node.child(0);
        const Size size = content.sizeThatFits(contentProposal(ProposedSize::of(frame.size)));
        auto& s = state(node);
        const ScrollState before = s;
        // E.g. content 500 tall in a 200 frame gives 300; if the content shrinks to 150 it gives
        // 0, and the clamp below pulls the offset back to 0.
        s.maxOffset = std::max(0.0, along(size) - along(frame.size));
        s.offset = std::clamp(s.offset, 0.0, s.maxOffset);
        // The indicator depends on both values, so it is redrawn only when either changed.
        if (s.offset != before.offset || s.maxOffset != before.maxOffset) {
            node.noteDrawingChanged(); // the indicator
        }
        // Across the axis the content is centred in the frame; along it, it starts at the leading
        // edge minus the offset, e.g. offset 40 puts its top 40 points above the frame's.
        const Point origin =
            axis_ == ScrollAxis::horizontal
                ? Point{frame.minX() - s.offset, frame.minY() + (frame.height() - size.height) / 2}
                : Point{frame.minX() + (frame.width() - size.width) / 2, frame.minY() - s.offset};
        content.place(Rect{origin, size});
    }

    void draw(const Node& node, DrawContext& context) const override {
        auto& canvas = context.canvas;
        const Rect frame = node.presentedFrame();
        // save and restore confine the clip to the children, so the indicator is drawn afterwards
        // without it.
        canvas.save();
        Path clip;
        clip.addRect(frame);
        canvas.clip(clip);
        node.drawChildren(context);
        canvas.restore();
        if (showsIndicators_) {
            drawIndicator(node, frame, canvas);
        }
    }

    // Only what shows inside the frame takes hits; the frame's empty parts are the scroll
    // view's own.
    bool hitTest(Node& node, Point point, std::vector<Node*>& path) const override {
        // Content outside the frame is clipped, so points there miss even where the content
        // reaches.
        if (!contains(node.presentedFrame(), point)) {
            return false;
        }
        // When no child takes the point, the scroll view itself goes on the path, so the wheel
        // routing still finds it over empty parts.
        if (!ViewImpl::hitTest(node, point, path)) {
            path.push_back(&node);
        }
        return true;
    }

    bool clipsContent() const override { return true; }
    bool drawsLike(const ViewImpl& previous, bool environmentChanged) const override {
        const auto& other = static_cast<const ScrollViewImpl&>(previous);
        // The indicator's colour follows the environment's colour scheme, so any environment
        // change redraws.
        return !environmentChanged && axis_ == other.axis_ &&
               showsIndicators_ == other.showsIndicators_;
    }
    std::optional<double> paintedMargin(const Node&) const override { return 1; }

    ScrollAxis scrollAxis() const override { return axis_; }

    bool canScroll(const Node& node, double delta) const override {
        // Before the first place there is no ScrollState, and the answer is false.
        const auto* s = std::any_cast<ScrollState>(&node.data);
        if (!s) {
            return false;
        }
        // A zero delta never scrolls; e.g. at offset 300 of 300, +5 is false and −5 is true.
        return (delta > 0 && s->offset < s->maxOffset) || (delta < 0 && s->offset > 0);
    }

    bool scrollBy(Node& node, double delta) const override {
        // A NaN or infinite delta would pass through the clamp and corrupt the offset.
        if (!std::isfinite(delta)) {
            return false;
        }
        auto& s = state(node);
        // E.g. offset 290, max 300, delta +25 gives 300; another +25 gives 300 again and answers
        // false.
        const double next = std::clamp(s.offset + delta, 0.0, s.maxOffset);
        if (next == s.offset) {
            return false;
        }
        s.offset = next;
        // Only the drawing is marked here; the content moves to the new offset at the next place.
        node.noteDrawingChanged();
        return true;
    }

    static ScrollState& state(Node& node) { return keptAs<ScrollState>(node.data); }

private:
    double along(Size size) const {
        return axis_ == ScrollAxis::horizontal ? size.width : size.height;
    }

    // The content's own length along the axis; the scroll view's width (or height) across.
    ProposedSize contentProposal(ProposedSize proposal) const {
        // The axis is left unspecified so the content reports its ideal length along it.
        return axis_ == ScrollAxis::horizontal ? ProposedSize{std::nullopt, proposal.height}
                                               : ProposedSize{proposal.width, std::nullopt};
    }

    // A thin bar along the trailing (or bottom) edge whose length and place show the visible
    // part of the content; none when everything shows.
    void drawIndicator(const Node& node, Rect frame, render::Canvas& canvas) const {
        const auto* s = std::any_cast<ScrollState>(&node.data);
        if (!s || s->maxOffset <= 0) {
            return;
        }
        // E.g. visible 200, maxOffset 300: track 196, length 196·200/500 = 78.4, and at offset 150
        // start = 2 + (196 − 78.4)·0.5 = 60.8.
        const double visible = along(frame.size);
        const double track = visible - 2 * kIndicatorInset;
        // A frame of 4 points or less along the axis leaves no track.
        if (track <= 0) {
            return;
        }
        // At least the least length, but never longer than the track (a view shorter than the
        // least length gets a bar as long as its track).
        const double length = std::min(
            std::max(track * visible / (visible + s->maxOffset), kIndicatorMinLength), track);
        // Runs from the inset at offset 0 to the track's end at maxOffset.
        const double start = kIndicatorInset + (track - length) * s->offset / s->maxOffset;
        const Rect bar = axis_ == ScrollAxis::horizontal
                             ? Rect::make(frame.minX() + start,
                                          frame.maxY() - kIndicatorInset - kIndicatorThickness,
                                          length, kIndicatorThickness)
                             : Rect::make(frame.maxX() - kIndicatorInset - kIndicatorThickness,
                                          frame.minY() + start, kIndicatorThickness, length);
        Path path;
        path.addRoundedRect(bar, kIndicatorThickness / 2);
        // Translucent white on a dark scheme, translucent black otherwise.
        const bool dark = node.environment().colorScheme() == ColorScheme::dark;
        canvas.fill(path, dark ? RGBA{1, 1, 1, 0.4} : RGBA{0, 0, 0, 0.4});
    }

    ScrollAxis axis_;
    bool showsIndicators_;
    View content_;
};

} // namespace

View ScrollView(ScrollAxis axis, bool showsIndicators, View content) {
    return View(std::make_shared<const ScrollViewImpl>(axis, showsIndicators, std::move(content)));
}

std::optional<double> scrollOffset(const Node& node) {
    // Follows first children only and stops at the first scroll view; a leaf without one ends the
    // search.
    for (const Node* n = &node;; n = &n->child(0)) {
        if (dynamic_cast<const ScrollViewImpl*>(&n->view())) {
            const auto* s = std::any_cast<ScrollState>(&n->data);
            // A scroll view not yet placed has no state and reports 0.
            return s ? s->offset : 0;
        }
        if (n->childCount() == 0) {
            return std::nullopt;
        }
    }
}

} // namespace platform::ui
