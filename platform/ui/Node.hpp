#pragma once

#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/ViewDeclarations.hpp"

#include <algorithm>
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace platform::ui {

class ViewHost;
struct PreferenceOps;
struct StateBoxBase;

// A value that can animate: its target and, while an animation runs, where it started.
struct AnimatedValue {
    std::vector<double> from;
    std::vector<double> to;
    std::optional<Animation> animation;
    uint64_t start = 0;

    std::vector<double> at(uint64_t now) const;
    bool isRunning(uint64_t now) const;
};

// One preference value gathered from a subtree.
struct PreferenceValue {
    std::any value;
    const PreferenceOps* ops = nullptr;
};

// A place in the retained tree. It outlives the view values that pass through it: it keeps
// the view's state, subscriptions, layout and animations for as long as a view of the same
// kind stays at the same place (position among its siblings, plus any explicit id).
class Node {
public:
    Node(ViewHost& host, Node* parent, std::string key);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    ViewHost& host() const { return host_; }
    Node* parent() const { return parent_; }
    const std::string& key() const { return key_; }
    const ViewImpl& view() const { return *view_; }
    const std::shared_ptr<const ViewImpl>& viewPtr() const { return view_; }
    const EnvironmentValues& environment() const { return *env_; }
    const EnvironmentPtr& environmentPtr() const { return env_; }

    size_t childCount() const { return children_.size(); }
    Node& child(size_t index) const { return *children_[index]; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    const std::vector<std::unique_ptr<Node>>& leaving() const { return leaving_; }

    // Layout. The frame is in host coordinates, before offsets and scales.
    Size sizeThatFits(ProposedSize proposal);
    void place(Rect frame);
    void setFrame(Rect frame);
    const Rect& frame() const { return frame_; }
    // The frame as drawn now: moving towards `frame()` while a layout animation runs.
    Rect presentedFrame() const;
    bool isPlaced() const { return placed_; }

    // The transform from this node's drawing space to host coordinates (offsets and scales
    // of the node and its ancestors).
    Transform transformToHost() const;
    // Host coordinates to this node's own coordinates (origin at its frame's top-left).
    Point convertFromHost(Point p) const;

    // Drawing and hit testing.
    void draw(DrawContext& context) const;
    void drawChildren(DrawContext& context) const;
    bool hitTest(Point point, std::vector<Node*>& path);
    std::vector<const Node*> drawOrder() const;
    // Calls `visit` with each child in drawing order (drawOrder), without making the list when
    // the children are in order already (nearly always).
    template <class Visit>
    void visitInDrawOrder(Visit visit) const {
        if (!childrenInOrder()) {
            for (const Node* child : drawOrder()) {
                visit(*child);
            }
            return;
        }
        for (const auto& child : children_) {
            visit(*child);
        }
    }

    // State storage for the view's body, in the order the body asks for it.
    std::vector<std::shared_ptr<StateBoxBase>> slots;
    size_t slotCursor = 0;
    // Observed objects, by address: kept alive, with the subscription that marks this node.
    struct Observation {
        reactive::AnyCancellable token;
        std::shared_ptr<const void> object;
        bool used = true;
    };
    std::map<const void*, Observation> observations;
    // Whatever the view implementation keeps between updates.
    std::any data;
    // Whatever drawing keeps between frames (a text's layouts); drawing may change it.
    mutable std::any drawCache;

    // Marks the node for re-evaluation in the next update, with the current transaction.
    void markDirty();
    bool isDirty() const { return dirty_; }

    // Animatable values of the view (opacity, offset, colours...), keyed by a small id.
    void setAnimatable(int id, std::vector<double> target, const Transaction& transaction);
    std::vector<double> animatable(int id, std::vector<double> fallback) const;
    bool hasRunningAnimations(uint64_t now) const;

    // Preferences gathered from this subtree after layout.
    std::map<std::type_index, PreferenceValue> preferences;

    // A handle that empties when the node goes away.
    std::weak_ptr<Node*> handle() const { return handle_; }

    // What this node and everything below it covers when drawn, in this node's drawing
    // space (host coordinates before this node's ancestors' transforms).
    Rect drawnBounds() const;

    // The largest size any child asks for under the proposal (children on top of each
    // other).
    Size largestChildSize(ProposedSize proposal);
    // For views hit anywhere in their frame: records the hit when the point is inside.
    bool hitWithinFrame(Point point, std::vector<Node*>& path);

    // The first node below (or at) this one whose explicit id is `id`.
    Node* find(const std::string& id);

    // What frames kept between draws need to know (see ViewHost::draw).
    //
    // Notes that what the node draws changed where the framework does not see it (a scroll
    // offset, a platform view's own state): the next frame draws it anew, and the layers kept
    // around it are drawn again. Updates note the changes they make themselves.
    void noteDrawingChanged();
    // The change count (ViewHost::changeCount) of the last change of what the node draws
    // itself (its frame's changes too), and of the last change at or below it.
    uint64_t drawingChangedAt() const { return std::max(changedAt_, frameChangedAt_); }
    uint64_t changedBelowAt() const { return changedBelowAt_; }
    // As the last frame found them: what the node and everything below it cover when drawn
    // (host coordinates, with the spread of their effects), whether anything at or below it
    // animated, and whether anything at or below it reads what was drawn before it in its target
    // (ViewImpl::readsBehind, ViewImpl::blendsWithWhatIsBelow).
    const Rect& paintedArea() const { return paintedArea_; }
    bool animatesBelow() const { return animatesBelow_; }
    bool readsItsTargetBelow() const { return readsItsTargetBelow_; }

    bool appeared = false;
    bool isLeaving() const { return leavingNow_; }
    // The transaction under which this node was last updated, for its layout animations.
    std::optional<Transaction> updateTransaction;

private:
    friend class Updater;
    friend class ViewHost;
    friend class FrameScan;

    ViewHost& host_;
    Node* parent_;
    std::string key_;
    std::shared_ptr<const ViewImpl> view_;
    EnvironmentPtr env_;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Node>> leaving_;
    Rect frame_{};
    bool placed_ = false;
    bool dirty_ = false;
    bool dirtyBelow_ = false;
    bool leavingNow_ = false;
    std::optional<Transaction> pendingTransaction_;
    std::map<int, AnimatedValue> animated_;
    std::vector<std::pair<ProposedSize, Size>> sizeCache_;
    uint64_t cacheGeneration_ = 0;
    std::shared_ptr<Node*> handle_;
    bool childrenInOrder() const;
    // A change of the node's frame alone, which the next frame may draw anew only in part
    // (ViewImpl::frameChangeArea).
    void noteFrameChanged();
    // Marks this node and its ancestors as changed at or below; answers the change count.
    uint64_t noteChangedBelow();
    uint64_t changedAt_ = 0;
    uint64_t frameChangedAt_ = 0;
    uint64_t changedBelowAt_ = 0;
    Rect scannedFrame_{}; // the frame the last frame's walk found
    uint64_t drawingVersion_ = 0;
    Rect paintedArea_{};
    bool animatesBelow_ = false;
    bool readsItsTargetBelow_ = false;
    bool animatedInLastFrame_ = false;
    // Layout kept between passes (see Node::place).
    void noteLayoutChanged();
    void notePreferencesChanged();
    // An update changed how this node or one below lays out since its last placing...
    bool layoutChanged_ = true;
    // ...or anything at or below it since its preferences were last gathered.
    bool preferencesChanged_ = true;
    bool layoutStable_ = false; // its last placing followed from inputs an update changes
    Rect placedIn_{};
};

// The T kept in a node's `data` or `drawCache`, made with T's default when none is kept yet.
template <class T>
T& keptAs(std::any& kept) {
    if (auto* held = std::any_cast<T>(&kept)) {
        return *held;
    }
    return kept.emplace<T>();
}

// Ids of the animatable values the framework's own views use.
namespace AnimatableId {
inline constexpr int frame = 0;
inline constexpr int transition = 1;
inline constexpr int opacity = 2;
inline constexpr int offset = 3;
inline constexpr int scale = 4;
inline constexpr int color = 5;
inline constexpr int effect = 6;
inline constexpr int shadow = 7;
inline constexpr int shape = 8;
} // namespace AnimatableId

} // namespace platform::ui
