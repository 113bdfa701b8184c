#include "platform/ui/FrameScan.hpp"

#include <algorithm>
#include <utility>

namespace platform::ui {

namespace {

// The rectangle covering both; an empty one adds nothing.
Rect cover(const Rect& a, const Rect& b) {
    if (a.isEmpty()) {
        return b;
    }
    return b.isEmpty() ? a : unionOf(a, b);
}

bool meet(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// How much a length grows through the transform, at most.
double growth(const Transform& t) {
    return std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
}

} // namespace

FrameScan::FrameScan(Node& root, uint64_t since, uint64_t now) : since_(since), now_(now) {
    scan(root, Transform{}, 0, false, std::nullopt);
    rootArea_ = root.paintedArea_;
}

double FrameScan::changedShare() const {
    const double whole = rootArea_.width() * rootArea_.height();
    if (whole <= 0) {
        return changed_.empty() ? 0 : 1;
    }
    double sum = 0;
    for (const auto& r : changed_) {
        sum += r.width() * r.height();
    }
    return sum / whole;
}

bool FrameScan::ownAnimationsRun(const Node& node) const {
    return std::any_of(node.animated_.begin(), node.animated_.end(),
                       [this](const auto& entry) { return entry.second.isRunning(now_); });
}

void FrameScan::add(const Rect& area) {
    if (!area.isEmpty()) {
        changed_.push_back(area);
    }
}

bool FrameScan::meetsChanges(const Rect& area) const {
    return std::any_of(changed_.begin(), changed_.end(),
                       [&area](const Rect& r) { return meet(r, area); });
}

// Answers the node's painted bounds in its own drawing space (its frame's); `toHost` takes
// that space to the host's, `spreadAbove` is how far the effects of the nodes around it
// spread its drawing (in host points), `covered` says an ancestor's change covers it, and
// `bound` is the host area outside which nothing it draws can show (its ancestors' clips,
// spread by the effects around them).
Rect FrameScan::scan(Node& node, const Transform& toHost, double spreadAbove, bool covered,
                     const std::optional<Rect>& bound) {
    const ViewImpl& view = *node.view_;
    const auto version = view.drawingVersion(node);
    if (!version || *version != node.drawingVersion_) {
        node.drawingVersion_ = version.value_or(0);
        node.noteDrawingChanged();
    }
    const bool animates = !node.leaving_.empty() || ownAnimationsRun(node);
    bool changed = node.changedAt_ > since_ || animates || node.animatedInLastFrame_;

    const Rect frame = node.presentedFrame();
    const Rect frameBefore = std::exchange(node.scannedFrame_, frame);
    // Only the frame changed: the view may tell what of its own drawing that changed.
    std::optional<std::vector<Rect>> frameChange;
    if (!changed && node.frameChangedAt_ > since_) {
        frameChange = view.frameChangeArea(node, frameBefore, frame);
        changed = !frameChange;
    }
    const auto own = view.contentTransform(node);
    const Transform childToHost = own ? own->then(toHost) : toHost;
    const double spread = view.effectSpread(node);
    const double childSpread = spreadAbove + spread * growth(toHost);
    // Clipped here, the content shows only inside the clip, spread by the effects above it.
    const auto clip = view.drawingClip(node);
    std::optional<Rect> childBound = bound;
    if (clip) {
        const Rect shown =
            insetBy(toHost.extentOf(insetBy(*clip, -1, -1)), -spreadAbove, -spreadAbove);
        childBound = bound ? graphics::intersectionOf(*bound, shown) : shown;
    }
    Rect children{};
    bool animatesBelow = animates;
    const auto reads = view.readsBehind(node);
    bool readsTarget = reads || view.blendsWithWhatIsBelow(node);
    auto take = [&](Node& child) {
        const Rect r = scan(child, childToHost, childSpread, covered || changed, childBound);
        children = cover(children, own ? own->extentOf(r) : r);
        animatesBelow = animatesBelow || child.animatesBelow_;
        readsTarget = readsTarget || child.readsItsTargetBelow_;
    };
    node.visitInDrawOrder([&take](const Node& child) { take(const_cast<Node&>(child)); });
    for (const auto& child : node.leaving_) {
        take(*child);
    }
    if (clip && !children.isEmpty()) {
        children = graphics::intersectionOf(children, insetBy(*clip, -1, -1));
    }
    Rect local = children;
    if (const auto margin = view.paintedMargin(node)) {
        local = cover(local, insetBy(frame, -*margin, -*margin));
    }
    if (spread > 0 && !local.isEmpty()) {
        local = insetBy(local, -spread, -spread);
    }
    const Rect host = local.isEmpty() ? Rect{} : toHost.extentOf(local);
    const Rect before = node.paintedArea_;
    node.paintedArea_ = host;
    node.animatesBelow_ = animatesBelow;
    node.readsItsTargetBelow_ = readsTarget;
    node.animatedInLastFrame_ = animates;
    if (covered) {
        if (reads) {
            // What lies under a material may have changed with the change that covers it.
            node.noteDrawingChanged();
        }
        return local;
    }
    const auto within = [&bound](const Rect& area) {
        return bound ? graphics::intersectionOf(area, *bound) : area;
    };
    if (changed) {
        add(within(insetBy(cover(before, host), -spreadAbove, -spreadAbove)));
    } else if (frameChange) {
        for (const Rect& area : *frameChange) {
            const Rect spreadHere = insetBy(area, -spread, -spread);
            add(within(insetBy(toHost.extentOf(spreadHere), -spreadAbove, -spreadAbove)));
        }
    } else if (const auto& reach = reads) {
        // A material blurs what was drawn before it: a change there changes it.
        const Rect read = insetBy(host, -*reach * growth(toHost), -*reach * growth(toHost));
        if (!host.isEmpty() && meetsChanges(read)) {
            node.noteDrawingChanged();
            add(within(insetBy(host, -spreadAbove, -spreadAbove)));
        }
    }
    return local;
}

} // namespace platform::ui
