/*
 * Owns the retained tree for a root view and drives it. It coalesces update requests onto the main
 * executor, runs update passes, and draws frames that redraw only the changed areas of a kept
 * frame. An update pass reconciles the tree, lays it out, gathers preferences, runs appear and
 * after-layout actions, and purges leaving nodes. Setters record what changed and call
 * `requestUpdate`, while queries and input handlers call `update` first so they work on a settled
 * tree. Posted and scheduled callbacks capture the shared `alive_` flag, so they do nothing once
 * the host is destroyed. A press gathers its gestures into a `GestureSession` of weak node
 * handles, so drags and releases reach only nodes that still exist.
 */
#include "platform/ui/ViewHost.hpp"

#include "platform/render/Canvas.hpp"
#include "platform/render/Image.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/FrameScan.hpp"
#include "platform/ui/Gesture.hpp"
#include "platform/ui/Preference.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <utility>

namespace platform::ui {

struct GestureSession {
    struct Entry {
        // A weak handle to the node's cell, so a gesture whose node left the tree during the press
        // is skipped.
        std::weak_ptr<Node*> node;
        GestureHandler::Track track;
    };
    std::vector<Entry> entries;
};

namespace {

template <class Handler>
const Handler* handlerOf(const Node& node) {
    // Null when the node's view does not implement that handler.
    return dynamic_cast<const Handler*>(&node.view());
}

// Caps the passes in one `update`. When actions keep requesting updates, the loop stops after 16
// passes even if another update is still requested.
constexpr int kMaxPasses = 16;

// Runs the action for every gesture of the press whose view is still there.
template <class Action>
void forEachGesture(GestureSession& session, Action action) {
    for (auto& entry : session.entries) {
        if (auto cell = entry.node.lock(); cell && *cell) {
            if (const auto* h = handlerOf<GestureHandler>(**cell)) {
                action(*h, **cell, entry.track);
            }
        }
    }
}

} // namespace

ViewHost::ViewHost(View root, std::optional<Size> size)
    : rootView_(std::move(root)), size_(size),
      environment_(std::make_shared<EnvironmentValues>(baseEnvironment_)),
      alive_(std::make_shared<bool>(true)) {}

// Cleared first, so callbacks posted or scheduled earlier return without touching the host. Then
// the gesture session is destroyed, and then the root.
ViewHost::~ViewHost() {
    *alive_ = false;
    gesture_.reset();
    root_.reset();
}

void ViewHost::setRootView(View root) {
    rootView_ = std::move(root);
    // Forces a full `apply` from the root on the next pass, rather than a `refresh`.
    rootChanged_ = true;
    requestUpdate();
}

void ViewHost::setSize(std::optional<Size> size) {
    if (size_ != size) {
        size_ = size;
        rootChanged_ = true;
        requestUpdate();
    }
}

void ViewHost::setMaximumSize(std::optional<Size> size) {
    // Changes no root value, so the next pass only refreshes. The new maximum takes effect through
    // `boundedIdealSize` during layout.
    if (maximumSize_ != size) {
        maximumSize_ = size;
        requestUpdate();
    }
}

Size ViewHost::size() {
    // Updates first, so the answer reflects every change requested so far.
    update();
    return laidOutSize_;
}

Size ViewHost::fittingSize() {
    update();
    return boundedIdealSize();
}

// A root larger than the maximum is offered the maximum in each direction it exceeds, and
// keeps its ideal length in the other.
Size ViewHost::boundedIdealSize() {
    // The ideal size, for which no dimension is proposed. For example, ideal 500×200 with maximum
    // 400×300 gives the proposal width 400 with no height.
    const Size ideal = root_->sizeThatFits({});
    if (!maximumSize_) {
        return ideal;
    }
    ProposedSize bounded;
    if (ideal.width > maximumSize_->width) {
        bounded.width = maximumSize_->width;
    }
    if (ideal.height > maximumSize_->height) {
        bounded.height = maximumSize_->height;
    }
    return bounded.width || bounded.height ? root_->sizeThatFits(bounded) : ideal;
}

void ViewHost::setAppearance(const std::string& appearanceName) {
    baseEnvironment_.appearance = appearanceName;
    // A fresh object each time, so `apply` sees a different pointer and compares the values
    // themselves.
    environment_ = std::make_shared<EnvironmentValues>(baseEnvironment_);
    rootChanged_ = true;
    requestUpdate();
}

void ViewHost::setColorScheme(ColorScheme scheme) {
    setAppearance(std::string(appearanceNameOf(scheme)));
}

void ViewHost::setEnvironment(std::function<void(EnvironmentValues&)> change) {
    change(baseEnvironment_);
    environment_ = std::make_shared<EnvironmentValues>(baseEnvironment_);
    rootChanged_ = true;
    requestUpdate();
}

uint64_t ViewHost::now() const {
    return runtime::MainExecutor::shared().now();
}

void ViewHost::requestUpdate() {
    updateRequested_ = true;
    // Coalesces requests. During an update the flag makes the loop run another pass, and when a
    // callback is already posted, that callback will see the flag. So at most one callback is
    // outstanding.
    if (updating_ || updatePosted_) {
        return;
    }
    updatePosted_ = true;
    auto alive = alive_;
    runtime::MainExecutor::shared().post([this, alive] {
        if (!*alive) {
            return;
        }
        // Cleared before updating, so a request made after this callback can post again.
        updatePosted_ = false;
        if (updateRequested_ || rootChanged_) {
            update();
        }
    });
}

void ViewHost::notePendingTransaction(const Transaction& transaction) {
    // Only an animated transaction is kept, and it is reset at the end of each pass.
    if (transaction.isAnimated()) {
        passTransaction_ = transaction;
    }
}

void ViewHost::scheduleCleanup(double seconds) {
    // An infinite duration schedules no cleanup.
    if (!std::isfinite(seconds)) {
        return;
    }
    auto& executor = runtime::MainExecutor::shared();
    // Seconds become executor time at 1e9 per second, rounded up, plus one. For example, 0.25 s is
    // due 250000001 after `now()`.
    const uint64_t due = executor.now() + static_cast<uint64_t>(std::ceil(seconds * 1e9)) + 1;
    // Values animated together end together: one cleanup at that moment does for all of them.
    if (due == cleanupDue_) {
        return;
    }
    cleanupDue_ = due;
    auto alive = alive_;
    executor.schedule(due, [this, alive, due] {
        if (!*alive) {
            return;
        }
        // Reset only when no later cleanup has replaced this due time; an earlier cleanup still
        // purges but leaves the later one recorded.
        if (cleanupDue_ == due) {
            cleanupDue_ = 0;
        }
        purgeLeaving();
        if (needsDisplay_) {
            needsDisplay_();
        }
    });
}

void ViewHost::update() {
    // Guards against reentry: a call made during an update returns, and its request is left to the
    // running loop.
    if (updating_) {
        return;
    }
    updating_ = true;
    bool changed = false;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        // With no root, at least one pass always runs.
        if (root_ && !rootChanged_ && !updateRequested_) {
            break;
        }
        changed = true;
        updatePass();
    }
    updating_ = false;
    // Asks for display only when some pass ran.
    if (changed && needsDisplay_) {
        needsDisplay_();
    }
}

void ViewHost::updatePass() {
    updateRequested_ = false;
    Updater updater(*this);
    // Set only while the tree is reconciled and laid out; cleared before appear and after-layout
    // actions run.
    updater_ = &updater;
    // The kind is compared only when the root value changed.
    if (root_ && rootChanged_ && root_->view_->kind() != rootView_.impl().kind()) {
        // A root of another kind is another view: the old one leaves with all it holds.
        Updater::disappear(*root_);
        root_.reset();
    }
    if (!root_) {
        root_ = std::make_unique<Node>(*this, nullptr, "root");
        // A new root has nothing to refresh, so it must be applied.
        rootChanged_ = true;
    }
    if (rootChanged_) {
        rootChanged_ = false;
        updater.apply(*root_, rootView_, environment_);
    } else {
        updater.refresh(*root_);
    }
    // Layout follows reconciliation, and preferences are gathered from the laid-out tree. Actions
    // then run outside the pass, and their requests start another pass in the `update` loop.
    layoutPass();
    gatherPreferences(*root_);
    updater_ = nullptr;
    passTransaction_ = {};
    updater.runAppearActions();
    // Moved out before running, so actions added meanwhile go to a fresh list for a later pass.
    auto after = std::move(afterLayout_);
    afterLayout_.clear();
    for (auto& action : after) {
        action();
    }
    purgeLeaving();
}

namespace {

// Runs after placing, so each node's transaction counts only for the pass that set it.
void clearTransactions(Node& node) {
    node.updateTransaction.reset();
    for (const auto& child : node.children()) {
        clearTransactions(*child);
    }
}

} // namespace

void ViewHost::layoutPass() {
    ++generation_;
    // A fixed size is offered to the root. Without one, the root takes its ideal size within the
    // maximum.
    const Size fitting = size_ ? root_->sizeThatFits(ProposedSize::of(*size_)) : boundedIdealSize();
    const Size host = size_.value_or(fitting);
    laidOutSize_ = host;
    // The root is centred in the host. For example, host 300×200 with fitting 100×50 gives origin
    // (100, 75).
    root_->place(
        Rect{{(host.width - fitting.width) * 0.5, (host.height - fitting.height) * 0.5}, fitting});
    clearTransactions(*root_);
}

// Preferences follow from the views alone: a subtree no update changed since the last
// gathering holds what it gathered then.
void ViewHost::gatherPreferences(Node& node) {
    // A node without the flag keeps its last result, and its subtree is not visited.
    if (!node.preferencesChanged_) {
        return;
    }
    node.preferencesChanged_ = false;
    node.preferences.clear();
    for (const auto& child : node.children()) {
        gatherPreferences(*child);
        // The first child that holds a key copies its value; values from later children, in child
        // order, are reduced into it.
        for (const auto& [key, value] : child->preferences) {
            auto it = node.preferences.find(key);
            if (it == node.preferences.end()) {
                node.preferences.emplace(key, value);
            } else {
                value.ops->reduce(it->second.value, value.value);
            }
        }
    }
    node.view().preferencesGathered(node);
}

// The tree is walked only while some node may be leaving: most passes have none.
void ViewHost::purgeLeaving() {
    if (root_ && leavingNodes_) {
        // Stores whether anything still leaves, so later calls skip the walk once nothing does.
        leavingNodes_ = purgeLeaving(*root_, now());
    }
}

// Answers whether any node at or below this one is still leaving.
bool ViewHost::purgeLeaving(Node& node, uint64_t time) {
    // A leaving node is dropped once its animations have stopped or its transition has reached 0.
    // Dropping one changes the parent's drawing.
    if (std::erase_if(node.leaving_, [time](const std::unique_ptr<Node>& n) {
            return !n->hasRunningAnimations(time) ||
                   n->animatable(AnimatableId::transition, {0})[0] <= 0;
        }) > 0) {
        node.noteDrawingChanged();
    }
    bool remain = !node.leaving_.empty();
    for (const auto& child : node.children_) {
        // The recursion comes before `||`, so every subtree is purged even after `remain` is
        // already true.
        remain = purgeLeaving(*child, time) || remain;
    }
    return remain;
}

Node& ViewHost::root() {
    update();
    return *root_;
}

Node* ViewHost::find(const std::string& id) {
    update();
    return root_->find(id);
}

std::optional<Rect> ViewHost::frameOf(const std::string& id) {
    if (Node* node = find(id)) {
        return node->frame();
    }
    return std::nullopt;
}

std::optional<Rect> ViewHost::visibleFrameOf(const std::string& id) {
    const Node* node = find(id);
    if (!node) {
        return std::nullopt;
    }
    Rect visible = node->frame();
    // Intersected with the frame of each ancestor that clips its content.
    for (const Node* around = node->parent(); around; around = around->parent()) {
        if (around->view().clipsContent()) {
            visible = graphics::intersectionOf(visible, around->frame());
        }
    }
    // A node clipped away completely gives none. A node whose own frame is empty still returns
    // that empty frame.
    if (visible.isEmpty() && !node->frame().isEmpty()) {
        return std::nullopt;
    }
    return visible;
}

// Past this share of the tree changed, drawing it whole costs less than drawing it in parts,
// and the next frame is likely to change as much (as while scrolling).
constexpr double kChangedShareForWhole = 0.6;

void ViewHost::draw(render::Canvas& canvas, const render::Image* backdrop, Point origin) {
    update();
    // `backdropUnchanged_` counts for this frame only and is reset as it is read.
    backdrop_.check(backdrop, origin, std::exchange(backdropUnchanged_, false));
    // Scans the changes made since the last scan, and then records the change count reached.
    const FrameScan scan(*root_, scannedUpTo_, now());
    scannedUpTo_ = changeCount();
    std::vector<std::weak_ptr<Node*>> readers;
    DrawContext context{canvas, now(), backdrop, origin};
    context.backdropReaders = &readers;
    auto drawing = render::KeptDrawing::direct;
    // Below 60% changed, drawing is limited to the scanned areas. For example, 0.3 keeps the
    // frame, while 0.7 draws directly and drops the kept frame.
    if (scan.changedShare() < kChangedShareForWhole) {
        drawing = canvas.beginKeptDrawing(keptFrame_, &scan.changed());
    } else {
        keptFrame_.clear(); // most of it changes: kept, it would only cost a copy
    }
    if (drawing == render::KeptDrawing::changed) {
        // Draws the tree once per changed part, with `context.changed` limiting each pass to that
        // part.
        canvas.drawKeptParts([&](const Rect& part) {
            const std::vector<Rect> only{part};
            context.changed = &only;
            root_->draw(context);
        });
        context.changed = nullptr;
        if (keptFrame_.readsItsTarget()) {
            // Something blurred what was drawn before it straight into the frame: around each
            // part lies the last frame, not what was drawn before. The whole frame, then.
            canvas.dropKeptDrawing();
            // The readers are gathered again by the whole redraw.
            readers.clear();
            drawing = canvas.beginKeptDrawing(keptFrame_, nullptr);
            root_->draw(context);
        }
    } else if (drawing != render::KeptDrawing::kept) {
        root_->draw(context);
    }
    if (drawing != render::KeptDrawing::direct) {
        canvas.endKeptDrawing();
    }
    // An empty list when nothing was drawn, the scanned areas when parts were drawn, and none when
    // the whole tree was drawn.
    if (drawing == render::KeptDrawing::kept) {
        lastDrawnChange_.emplace();
    } else if (drawing == render::KeptDrawing::changed) {
        lastDrawnChange_ = scan.changed();
    } else {
        lastDrawnChange_.reset();
    }
    // Saves this frame's readers, backdrop and origin for the check at the start of the next
    // `draw`.
    backdrop_.remember(readers, backdrop, origin);
    ++frames_;
}

render::Image ViewHost::renderImage(double scale) {
    // `size()` updates first, so the image has the laid-out size.
    render::Image image = render::Image::ofSize(size(), scale);
    cairo_t* cr = render::Canvas::createContext(image);
    if (!cr) {
        return image; // too large: an invalid image that says why
    }
    render::Canvas canvas(cr, scale, true);
    draw(canvas);
    // Only the drawing context is destroyed; the image it drew into is returned.
    cairo_destroy(cr);
    return image;
}

bool ViewHost::hasRunningAnimations() {
    update();
    return root_->hasRunningAnimations(now());
}

std::vector<Node*> ViewHost::hitTest(Point point) {
    update();
    std::vector<Node*> path;
    root_->hitTest(point, path);
    return path;
}

void ViewHost::updateHover(const std::vector<Node*>& path) {
    // Keeps only hover handlers from the path, from the outermost to the innermost.
    std::vector<Node*> current;
    for (Node* n : path) {
        if (handlerOf<HoverHandler>(*n)) {
            current.push_back(n);
        }
    }
    std::vector<Node*> previous;
    for (const auto& handle : hovered_) {
        // Handles whose node has gone are dropped without an exit call.
        if (auto cell = handle.lock(); cell && *cell) {
            previous.push_back(*cell);
        }
    }
    auto contains = [](const std::vector<Node*>& list, Node* n) {
        return std::find(list.begin(), list.end(), n) != list.end();
    };
    // Replaced before any handler runs, so a handler that hovers again sees the new list.
    hovered_.clear();
    for (Node* n : current) {
        hovered_.push_back(n->handle());
    }
    // Leaving: the innermost first; entering: the outermost first.
    for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
        if (!contains(current, *it)) {
            if (const auto* h = handlerOf<HoverHandler>(**it)) {
                h->hoverChanged(**it, false);
            }
        }
    }
    for (Node* n : current) {
        if (!contains(previous, n)) {
            // Cannot be null, because `current` holds only hover handlers.
            handlerOf<HoverHandler>(*n)->hoverChanged(*n, true);
        }
    }
}

void ViewHost::mouseMoved(Point point) {
    updateHover(hitTest(point));
    update();
}

void ViewHost::setKeyResponder(const void* owner,
                               std::function<void(const input::InputEvent&)> handler,
                               std::function<void()> taken,
                               std::optional<std::weak_ptr<Node*>> area) {
    std::function<void()> previousTaken;
    // A change of owner makes the former owner's callback run at the end. The same owner
    // re-registering gets no callback.
    if (keyOwner_ != owner) {
        previousTaken = std::move(keyTaken_);
    }
    keyOwner_ = owner;
    // An empty handler is stored as null, so `keyDown` then reports unhandled.
    keyHandler_ = handler ? std::make_shared<const KeyHandler>(std::move(handler)) : nullptr;
    keyTaken_ = std::move(taken);
    keyArea_ = std::move(area);
    if (previousTaken) {
        previousTaken(); // after the change, so the former owner's resign finds nothing
    }
}

void ViewHost::resignKeyResponder(const void* owner) {
    if (keyOwner_ == owner) {
        keyOwner_ = nullptr;
        keyHandler_ = nullptr;
        keyTaken_ = nullptr;
        keyArea_.reset();
    }
}

void ViewHost::takeKeyResponder() {
    // Moved out first, because resigning clears it.
    auto taken = std::move(keyTaken_);
    resignKeyResponder(keyOwner_);
    if (taken) {
        taken();
    }
}

bool ViewHost::pressIsOutsideKeyArea(const std::vector<Node*>& path) const {
    // Without an owner or an area, no press counts as outside. Otherwise a press is outside when
    // the area's node is gone or is not on the hit path.
    if (!keyOwner_ || !keyArea_) {
        return false;
    }
    const auto cell = keyArea_->lock();
    return !cell || !*cell || std::find(path.begin(), path.end(), *cell) == path.end();
}

void ViewHost::setKeyboardShortcut(const void* owner, KeyboardShortcut shortcut,
                                   std::function<bool()> action) {
    // One shortcut per owner: setting it again replaces the earlier one.
    removeKeyboardShortcut(owner);
    shortcuts_.push_back({owner, shortcut, std::move(action)});
}

void ViewHost::removeKeyboardShortcut(const void* owner) {
    std::erase_if(shortcuts_, [owner](const ShortcutEntry& entry) { return entry.owner == owner; });
}

bool ViewHost::keyDown(const input::InputEvent& event) {
    const auto matches = [&event](const ShortcutEntry& entry) {
        return entry.shortcut.matches(event);
    };
    // Avoids copying the list when no shortcut matches.
    if (std::any_of(shortcuts_.begin(), shortcuts_.end(), matches)) {
        const auto shortcuts = shortcuts_; // an action may change the tree
        for (const auto& entry : shortcuts) {
            // Shortcuts are tried in the order they were set. The first match whose action returns
            // true handles the key.
            if (matches(entry) && entry.action()) {
                return true;
            }
        }
    }
    if (!keyHandler_) {
        return false;
    }
    const auto handler = keyHandler_; // the handler may resign while it runs
    (*handler)(event);
    // With a key handler, every key not taken by a shortcut counts as handled.
    return true;
}

void ViewHost::mouseExited() {
    updateHover({});
    update();
}

void ViewHost::mouseDown(Point point) {
    const auto path = hitTest(point);
    if (pressIsOutsideKeyArea(path)) {
        takeKeyResponder();
    }
    std::vector<Node*> candidates; // innermost first
    // Walks the path backwards, so `candidates` runs from the innermost to the outermost, and a
    // node whose environment is not enabled is left out.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (handlerOf<GestureHandler>(**it) && (*it)->environment().isEnabled) {
            candidates.push_back(*it);
        }
    }
    Node* exclusive = nullptr;
    for (Node* n : candidates) {
        if (handlerOf<GestureHandler>(*n)->gesturePriority() == GestureHandler::Priority::high) {
            // Later entries are further out, so the last high-priority node found is the outermost
            // one.
            exclusive = n; // the outermost high-priority gesture wins
        }
    }
    if (!exclusive) {
        // Without a high-priority node, the innermost normal-priority node is exclusive.
        for (Node* n : candidates) {
            if (handlerOf<GestureHandler>(*n)->gesturePriority() ==
                GestureHandler::Priority::normal) {
                exclusive = n;
                break;
            }
        }
    }
    gesture_ = std::make_unique<GestureSession>();
    for (Node* n : candidates) {
        const auto priority = handlerOf<GestureHandler>(*n)->gesturePriority();
        // The exclusive node joins, and so does every simultaneous one. For example, with normal
        // nodes inner and outer and a simultaneous one between them, the inner and middle ones
        // join.
        if (n == exclusive || priority == GestureHandler::Priority::simultaneous) {
            gesture_->entries.push_back({n->handle(), {point, false}});
        }
    }
    forEachGesture(*gesture_, [point](const GestureHandler& h, Node& n, GestureHandler::Track& t) {
        h.pointerDown(n, point, t);
    });
    update();
}

void ViewHost::mouseDragged(Point point) {
    if (!gesture_) {
        return;
    }
    // The first update settles the tree before the handlers run; the second applies what they
    // changed.
    update();
    forEachGesture(*gesture_, [point](const GestureHandler& h, Node& n, GestureHandler::Track& t) {
        h.pointerDragged(n, point, t);
    });
    update();
}

void ViewHost::mouseUp(Point point) {
    if (gesture_) {
        update();
        // Moved out, so no gesture session is active while the handlers run. The session is
        // destroyed when the block ends.
        auto session = std::move(gesture_);
        forEachGesture(*session, [point](const GestureHandler& h, Node& n,
                                         GestureHandler::Track& t) { h.pointerUp(n, point, t); });
    }
    update();
    // Hover is found again after the release, because the tree may have changed under the pointer.
    updateHover(hitTest(point));
    update();
}

} // namespace platform::ui
