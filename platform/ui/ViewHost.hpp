#pragma once

#include "platform/input/InputEvent.hpp"
#include "platform/render/KeptLayer.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/BackdropWatch.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/KeyboardShortcut.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/Updater.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

struct GestureSession;

// The root of a view tree: owns the nodes, runs updates, layout and preference passes,
// draws, and turns pointer input into hover, gesture and button actions. Main thread only.
//
// Coordinates are the host's own: origin top-left, in points. The root view is offered the
// host's size and centred in it; without a size the host takes the root's ideal size, and
// where that exceeds the host's maximum size, the size the root takes when offered the
// maximum in that direction.
class ViewHost {
public:
    explicit ViewHost(View root, std::optional<Size> size = std::nullopt);
    ~ViewHost();
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;

    void setRootView(View root);
    void setSize(std::optional<Size> size);
    // The most a host without a size of its own takes; none: the root's ideal size as it is.
    void setMaximumSize(std::optional<Size> size);
    Size size(); // after bringing the tree up to date
    // The root view's ideal size, bounded by the maximum size as a host without a size is.
    Size fittingSize();
    void setAppearance(const std::string& appearanceName);
    void setColorScheme(ColorScheme scheme);
    void setEnvironment(std::function<void(EnvironmentValues&)> change);

    // Brings the tree up to date now: re-evaluates changed views, lays out, gathers
    // preferences and delivers their changes, until nothing changes any more.
    void update();
    bool needsUpdate() const { return updateRequested_; }

    Node& root();
    // The node with the explicit id, after an update; null when none.
    Node* find(const std::string& id);
    // Its frame in host coordinates as laid out (offsets and scales not applied).
    std::optional<Rect> frameOf(const std::string& id);
    // The part of that frame the views around it let show (a scroll view shows only what
    // lies inside it); none when nothing of it shows.
    std::optional<Rect> visibleFrameOf(const std::string& id);

    // Drawing. `scale` is the backing scale (2 for a Retina-like image). A frame drawn where
    // nothing has been drawn yet (a new picture, a window's own layer) is kept, and the next
    // one draws anew only what changed over it.
    void draw(render::Canvas& canvas, const render::Image* backdrop = nullptr,
              Point backdropOrigin = {});
    render::Image renderImage(double scale = 1);
    // How many frames were drawn, and what the last one drew anew over the one before it
    // (host coordinates): nothing when it drew everything.
    uint64_t framesDrawn() const { return frames_; }
    const std::optional<std::vector<Rect>>& lastDrawnChange() const { return lastDrawnChange_; }
    // The next frame's backdrop holds the pixels the last frame's held: what the materials
    // read of it is not compared again.
    void backdropUnchanged() { backdropUnchanged_ = true; }
    // The count a change of what the tree draws gets now (see Node::noteDrawingChanged):
    // changes made after the n-th frame count n + 1.
    uint64_t changeCount() const { return frames_ + 1; }
    bool hasRunningAnimations();

    // Pointer input in host coordinates.
    void mouseMoved(Point point);
    void mouseExited();
    void mouseDown(Point point);
    void mouseDragged(Point point);
    void mouseUp(Point point);
    std::vector<Node*> hitTest(Point point);
    // A scroll-wheel or trackpad event at the point: each axis of its movement goes to the
    // innermost scroll view on that axis under the point that can still move that way; a
    // gesture keeps the scroll views it started with until its glide ends. Answers whether
    // any content moved.
    bool scrollWheel(Point point, const input::InputEvent& event);

    // Keyboard: one handler at a time takes the host's key-downs; a new owner's handler
    // replaces the one before, and the owner it was taken from hears it through `taken`.
    // With an `area`, a press outside that node (or once it is gone) also takes the handler
    // away. Resigning clears the handler only when `owner` holds it, and runs no `taken`.
    // keyDown answers whether a handler took the event.
    void setKeyResponder(const void* owner, std::function<void(const input::InputEvent&)> handler,
                         std::function<void()> taken = {},
                         std::optional<std::weak_ptr<Node*>> area = std::nullopt);
    void resignKeyResponder(const void* owner);
    // The keys leave the host (its hosting view stopped being its window's first responder):
    // the handler is cleared and its owner hears it through `taken`.
    void takeKeyResponder();
    bool keyDown(const input::InputEvent& event);
    // Keyboard shortcuts of buttons in the tree, one per owner, tried before the key
    // responder. The action answers whether it ran (a disabled button's does not).
    void setKeyboardShortcut(const void* owner, KeyboardShortcut shortcut,
                             std::function<bool()> action);
    void removeKeyboardShortcut(const void* owner);

    // Called (on the main thread) whenever the host's content must be drawn again.
    void setNeedsDisplayHandler(std::function<void()> handler) {
        needsDisplay_ = std::move(handler);
    }

    // Internal: a node changed and the tree must be brought up to date.
    void requestUpdate();
    Updater* currentUpdater() { return updater_; }
    const Transaction& passTransaction() const { return passTransaction_; }
    void notePendingTransaction(const Transaction& transaction);
    void queueAfterLayout(std::function<void()> action) {
        afterLayout_.push_back(std::move(action));
    }
    uint64_t layoutGeneration() const { return generation_; }
    uint64_t now() const;
    void scheduleCleanup(double seconds);
    // A node left the tree and stays while its transition runs.
    void noteLeavingNode() { leavingNodes_ = true; }

private:
    void updatePass();
    void layoutPass();
    Size boundedIdealSize();
    void gatherPreferences(Node& node);
    bool purgeLeaving(Node& node, uint64_t now);
    void purgeLeaving();
    void updateHover(const std::vector<Node*>& path);
    bool pressIsOutsideKeyArea(const std::vector<Node*>& path) const;

    std::unique_ptr<Node> root_;
    View rootView_;
    std::optional<Size> size_;
    std::optional<Size> maximumSize_;
    EnvironmentValues baseEnvironment_;
    EnvironmentPtr environment_;
    bool rootChanged_ = true;
    bool updateRequested_ = false;
    bool updatePosted_ = false;
    bool updating_ = false;
    bool leavingNodes_ = false; // some node may still be leaving
    uint64_t cleanupDue_ = 0;   // the moment of the last cleanup scheduled, until it runs
    Updater* updater_ = nullptr;
    Transaction passTransaction_;
    std::vector<std::function<void()>> afterLayout_;
    uint64_t generation_ = 0;
    Size laidOutSize_{};
    std::function<void()> needsDisplay_;
    std::vector<std::weak_ptr<Node*>> hovered_;
    std::unique_ptr<GestureSession> gesture_;
    std::array<std::weak_ptr<Node*>, 2> scrollTargets_; // horizontal, vertical
    std::shared_ptr<bool> alive_;
    const void* keyOwner_ = nullptr;
    using KeyHandler = std::function<void(const input::InputEvent&)>;
    // Shared, so a key press holds it through the call without copying it.
    std::shared_ptr<const KeyHandler> keyHandler_;
    std::function<void()> keyTaken_;
    std::optional<std::weak_ptr<Node*>> keyArea_;
    struct ShortcutEntry {
        const void* owner;
        KeyboardShortcut shortcut;
        std::function<bool()> action;
    };
    std::vector<ShortcutEntry> shortcuts_;
    // Frames kept between draws.
    uint64_t frames_ = 0;
    std::optional<std::vector<Rect>> lastDrawnChange_;
    bool backdropUnchanged_ = false;
    uint64_t scannedUpTo_ = 0; // the changes the last frame's scan took in
    render::KeptLayer keptFrame_;
    BackdropWatch backdrop_;
};

} // namespace platform::ui
