/*
 * Implements the retained node: layout caching, animatable values, dirty marking, change stamps,
 * draw order and lookup. sizeThatFits keeps measured sizes per proposal across layout generations,
 * and place skips subtrees whose inputs did not change. setFrame feeds the frame through
 * setAnimatable, so layout moves animate under the node's update transaction or the pass's.
 * markDirty and the note* methods push flags or the host's change count up through the ancestors,
 * stopping where an ancestor already carries the mark.
 */
#include "platform/ui/Node.hpp"

#include "platform/ui/State.hpp"
#include "platform/ui/ViewHost.hpp"

#include <algorithm>

namespace platform::ui {

namespace {

// The proposals whose sizes a node keeps between layout passes, at most.
constexpr size_t kKeptSizes = 8;

} // namespace

// Before the start an animated value shows `from`; without an animation, with mismatched lengths,
// or once finished it shows `to`. Otherwise it mixes linearly: from {0}, to {100} and progress
// 0.25 give {25}.
std::vector<double> AnimatedValue::at(uint64_t now) const {
    if (!animation || from.size() != to.size() || now < start) {
        return animation && now < start ? from : to;
    }
    // The clock difference is divided by 1e9 to give the elapsed seconds the animation is asked
    // about.
    const double elapsed = static_cast<double>(now - start) / 1e9;
    if (animation->isFinished(elapsed)) {
        return to;
    }
    const double p = animation->progress(elapsed);
    std::vector<double> v(to.size());
    for (size_t i = 0; i < v.size(); ++i) {
        v[i] = from[i] + (to[i] - from[i]) * p;
    }
    return v;
}

bool AnimatedValue::isRunning(uint64_t now) const {
    return animation && !animation->isFinished(static_cast<double>(now - start) / 1e9);
}

void markNodeDirty(Node* node) {
    if (node) {
        node->markDirty();
    }
}

Node::Node(ViewHost& host, Node* parent, std::string key)
    : host_(host), parent_(parent), key_(std::move(key)), handle_(std::make_shared<Node*>(this)) {}

// Nulling the shared cell makes every weak handle that still locks see no node instead of a freed
// one.
Node::~Node() {
    *handle_ = nullptr;
    // State boxes can outlive the node, so their back pointers are cleared.
    for (auto& slot : slots) {
        slot->node = nullptr;
    }
    observations.clear();
}

Size Node::sizeThatFits(ProposedSize proposal) {
    // Kept sizes survive into a new layout generation only if no update changed the layout, the
    // last placing was stable, and fewer than kKeptSizes (8) were kept; within a generation the
    // list only grows.
    if (cacheGeneration_ != host_.layoutGeneration()) {
        // Sizes measured in earlier passes hold while no update changed the subtree.
        if (layoutChanged_ || !layoutStable_ || sizeCache_.size() >= kKeptSizes) {
            sizeCache_.clear();
        }
        cacheGeneration_ = host_.layoutGeneration();
    }
    // Looked up by exact proposal equality, in insertion order.
    for (const auto& [p, s] : sizeCache_) {
        if (p == proposal) {
            return s;
        }
    }
    const Size size = view_->sizeThatFits(*this, proposal);
    sizeCache_.emplace_back(proposal, size);
    return size;
}

// A subtree placed where it was before, with nothing in it changed by an update since and
// laid out by those inputs alone, would be placed exactly as it is: it is left as it is, and
// so is what it draws.
void Node::place(Rect frame) {
    // Re-placing is skipped only for a placed, stable, unchanged node offered the same frame as
    // before.
    if (placed_ && layoutStable_ && !layoutChanged_ && frame == placedIn_) {
        return;
    }
    layoutChanged_ = false;
    placedIn_ = frame;
    view_->place(*this, frame);
    // Children are placed by view_->place above, so their flags here are fresh; one unstable child
    // makes this node unstable.
    layoutStable_ = view_->laysOutByInputsAlone(*this) &&
                    std::all_of(children_.begin(), children_.end(), [](const auto& child) {
                        return child->placed_ && child->layoutStable_ && !child->layoutChanged_;
                    });
}

void Node::noteLayoutChanged() {
    // Every ancestor up to the root is marked, with no early stop.
    for (Node* n = this; n; n = n->parent_) {
        n->layoutChanged_ = true;
    }
}

// A gathering takes in every changed node below a changed one: an ancestor already noted has
// its own ancestors noted too.
void Node::notePreferencesChanged() {
    // The walk stops at the first ancestor already marked, which relies on its ancestors being
    // marked already.
    for (Node* n = this; n && !n->preferencesChanged_; n = n->parent_) {
        n->preferencesChanged_ = true;
    }
}

void Node::setFrame(Rect frame) {
    if (placed_ && frame == frame_) {
        return; // placed where it is: no animation starts, and every layout pass places it
    }
    const std::vector<double> target{frame.origin.x, frame.origin.y, frame.size.width,
                                     frame.size.height};
    // A later move animates under the node's update transaction, or else the pass's. The first
    // placing snaps, because setAnimatable snaps a value that has no target yet.
    if (placed_) {
        setAnimatable(AnimatableId::frame, target,
                      updateTransaction ? *updateTransaction : host_.passTransaction());
    } else {
        setAnimatable(AnimatableId::frame, target, Transaction{});
    }
    frame_ = frame;
    placed_ = true;
}

Rect Node::presentedFrame() const {
    auto it = animated_.find(AnimatableId::frame);
    if (it == animated_.end() || !it->second.animation) {
        return frame_;
    }
    // The values come in the order setFrame stores them: x, y, width, height.
    const auto v = it->second.at(host_.now());
    return Rect::make(v[0], v[1], v[2], v[3]);
}

Transform Node::transformToHost() const {
    std::vector<const Node*> chain;
    // The chain starts at the parent, so this node's own content transform is not included.
    for (const Node* n = parent_; n; n = n->parent_) {
        chain.push_back(n);
    }
    Transform t;
    // The innermost transform applies first.
    for (const Node* n : chain) {
        if (auto own = n->view_->contentTransform(*n)) {
            t = t.then(*own);
        }
    }
    return t;
}

Point Node::convertFromHost(Point p) const {
    const auto inverse = transformToHost().inverted();
    // A transform with no inverse leaves the point as is. With no transforms, host (50,30) in a
    // frame at (10,10) gives (40,20).
    const Point q = inverse ? inverse->apply(p) : p;
    const Rect f = presentedFrame();
    return {q.x - f.minX(), q.y - f.minY()};
}

bool Node::childrenInOrder() const {
    if (children_.size() < 2) {
        return true;
    }
    // The children count as in order when their zIndex never decreases: 0, 0, 1 is; 1, 0 is not.
    double last = -infinity;
    for (const auto& c : children_) {
        const double z = c->view_->zIndex(*c);
        if (z < last) {
            return false;
        }
        last = z;
    }
    return true;
}

std::vector<const Node*> Node::drawOrder() const {
    std::vector<const Node*> order;
    order.reserve(children_.size());
    for (const auto& c : children_) {
        order.push_back(c.get());
    }
    // stable_sort keeps siblings with equal zIndex in tree order.
    std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) {
        return a->view_->zIndex(*a) < b->view_->zIndex(*b);
    });
    return order;
}

void Node::markDirty() {
    dirty_ = true;
    const Transaction& current = Transaction::current();
    // An animated transaction replaces the pending one, while a plain one is kept only if none is
    // pending, so a plain change after an animated one keeps the animation.
    if (current.isAnimated() || !pendingTransaction_) {
        pendingTransaction_ = current;
    }
    // Stops at the first ancestor already marked dirty below.
    for (Node* n = parent_; n && !n->dirtyBelow_; n = n->parent_) {
        n->dirtyBelow_ = true;
    }
    host_.notePendingTransaction(current);
    host_.requestUpdate();
}

void Node::noteDrawingChanged() {
    changedAt_ = noteChangedBelow();
}

void Node::noteFrameChanged() {
    frameChangedAt_ = noteChangedBelow();
}

uint64_t Node::noteChangedBelow() {
    const uint64_t count = host_.changeCount();
    // Stamping stops at the first ancestor already carrying this count.
    for (Node* n = this; n && n->changedBelowAt_ != count; n = n->parent_) {
        n->changedBelowAt_ = count;
    }
    return count;
}

void Node::setAnimatable(int id, std::vector<double> target, const Transaction& transaction) {
    auto& value = animated_[id];
    // The first target snaps and counts as a drawing change; an unchanged target does nothing.
    if (value.to.empty()) {
        value.from = value.to = std::move(target);
        value.animation.reset();
        noteDrawingChanged();
        return;
    }
    if (value.to == target) {
        return;
    }
    if (id == AnimatableId::frame) {
        noteFrameChanged();
    } else {
        noteDrawingChanged();
    }
    const uint64_t now = host_.now();
    // An animated change starts from the currently shown value, so an interrupted animation
    // continues from where it is. animationsCompleteImmediately() makes it snap instead.
    if (transaction.isAnimated() && !animationsCompleteImmediately()) {
        value.from = value.at(now);
        value.to = std::move(target);
        value.animation = transaction.animation;
        value.start = now;
        // The host is told how long the animation runs so it can clean up after it.
        host_.scheduleCleanup(value.animation->totalDuration());
    } else {
        value.from = value.to = std::move(target);
        value.animation.reset();
    }
}

// A value never set answers the fallback; drawing passes {1} for the transition, meaning fully
// shown.
std::vector<double> Node::animatable(int id, std::vector<double> fallback) const {
    auto it = animated_.find(id);
    if (it == animated_.end()) {
        return fallback;
    }
    return it->second.at(host_.now());
}

bool Node::hasRunningAnimations(uint64_t now) const {
    for (const auto& [id, value] : animated_) {
        if (value.isRunning(now)) {
            return true;
        }
    }
    for (const auto& c : children_) {
        if (c->hasRunningAnimations(now)) {
            return true;
        }
    }
    // Children that are leaving count as running, since they stay until their removal completes.
    return !leaving_.empty();
}

Rect Node::drawnBounds() const {
    Rect bounds = presentedFrame();
    // A clipping view covers its presented frame alone.
    if (view_->clipsContent()) {
        return bounds;
    }
    const auto own = view_->contentTransform(*this);
    auto extend = [&](const Node& child) {
        Rect r = child.drawnBounds();
        // Children's bounds are mapped through this node's content transform before the union,
        // leaving children included.
        if (own) {
            r = own->extentOf(r);
        }
        bounds = unionOf(bounds, r);
    };
    for (const auto& c : children_) {
        extend(*c);
    }
    for (const auto& c : leaving_) {
        extend(*c);
    }
    return bounds;
}

Size Node::largestChildSize(ProposedSize proposal) {
    Size size;
    for (const auto& c : children_) {
        // Empty views are skipped; sizes combine per axis, so 30x10 and 20x40 give 30x40.
        if (c->view().isEmpty()) {
            continue;
        }
        const Size s = c->sizeThatFits(proposal);
        size.width = std::max(size.width, s.width);
        size.height = std::max(size.height, s.height);
    }
    return size;
}

bool Node::hitWithinFrame(Point point, std::vector<Node*>& path) {
    if (!contains(presentedFrame(), point)) {
        return false;
    }
    path.push_back(this);
    return true;
}

// Depth-first, this node before its children; the first match in tree order wins.
Node* Node::find(const std::string& id) {
    if (view_ && view_->ownId() == id) {
        return this;
    }
    for (auto& c : children_) {
        if (Node* found = c->find(id)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace platform::ui
