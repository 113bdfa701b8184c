#pragma once

#include "platform/appkit/AnimationContext.hpp"
#include "platform/appkit/Color.hpp"
#include "platform/appkit/Event.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/appkit/View.hpp"
#include "platform/appkit/ViewController.hpp"
#include "platform/appkit/WindowDelegate.hpp"
#include "platform/appkit/WindowServer.hpp"
#include "platform/appkit/WindowTypes.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::appkit {

class WindowController;
class Window;

// The animator proxy of a window: the same changes, animated in the current animation
// context (AnimationContext). A newer animation of a property replaces a running one. A move
// of the origin moves only the origin: a size the window takes meanwhile stays.
class WindowAnimator {
public:
    explicit WindowAnimator(std::shared_ptr<Window> window) : window_(std::move(window)) {}
    void setAlphaValue(double alpha);
    void setFrame(const Rect& frame, bool display = true);
    void setFrameOrigin(Point origin);

private:
    // Replaces the window's animation of the property by one that applies `step` to the window
    // at each point of its progress, the end included.
    template <class Step>
    void animate(const char* property, Step step);

    std::shared_ptr<Window> window_;
};

// A window of this application as the window server keeps it. Main thread only.
// Coordinates are bottom-left global.
class Window : public WindowContent, public std::enable_shared_from_this<Window> {
public:
    static constexpr const char* didBecomeKeyNotification = "NSWindowDidBecomeKeyNotification";
    static constexpr const char* didBecomeMainNotification = "NSWindowDidBecomeMainNotification";
    static constexpr const char* didResignKeyNotification = "NSWindowDidResignKeyNotification";
    static constexpr const char* willCloseNotification = "NSWindowWillCloseNotification";
    static constexpr const char* didResizeNotification = "NSWindowDidResizeNotification";
    static constexpr const char* didMoveNotification = "NSWindowDidMoveNotification";
    static constexpr const char* didChangeScreenNotification =
        "NSWindowDidChangeScreenNotification";

    explicit Window(Rect contentRect = Rect::make(0, 0, 480, 270),
                    uint64_t styleMask = StyleMask::titled | StyleMask::closable |
                                         StyleMask::resizable);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int windowNumber() const { return number_; }

    // Geometry.
    const Rect& frame() const { return frame_; }
    virtual void setFrame(const Rect& frame, bool display = true);
    void setFrameOrigin(Point origin);
    void setContentSize(Size size);
    // Centres the window horizontally on its screen's visible frame, and vertically a sixth
    // of the free height above the middle.
    virtual void center();
    // The screen holding the largest part of the window; absent when it is on none.
    std::shared_ptr<Screen> screen() const;

    // Appearance and behaviour.
    int level() const { return level_; }
    void setLevel(int level);
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    const Color& backgroundColor() const { return background_; }
    void setBackgroundColor(Color color) { background_ = color; }
    bool hasShadow() const { return hasShadow_; }
    void setHasShadow(bool shadow) { hasShadow_ = shadow; }
    uint64_t collectionBehavior() const { return collectionBehavior_; }
    void setCollectionBehavior(uint64_t behavior) { collectionBehavior_ = behavior; }
    SharingType sharingType() const { return sharingType_; }
    void setSharingType(SharingType type);
    bool ignoresMouseEvents() const { return ignoresMouse_; }
    void setIgnoresMouseEvents(bool ignores);
    const std::string& accessibilityRole() const { return role_; }
    void setAccessibilityRole(std::string role) { role_ = std::move(role); }
    const std::string& accessibilitySubrole() const { return subrole_; }
    void setAccessibilitySubrole(std::string subrole) { subrole_ = std::move(subrole); }
    uint64_t styleMask() const { return styleMask_; }
    void setStyleMask(uint64_t mask) { styleMask_ = mask; }
    bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
    void setHidesOnDeactivate(bool hides) { hidesOnDeactivate_ = hides; }
    bool isMovableByWindowBackground() const { return movableByBackground_; }
    void setMovableByWindowBackground(bool movable) { movableByBackground_ = movable; }
    bool becomesKeyOnlyIfNeeded() const { return becomesKeyOnlyIfNeeded_; }
    void setBecomesKeyOnlyIfNeeded(bool value) { becomesKeyOnlyIfNeeded_ = value; }
    bool isReleasedWhenClosed() const { return releasedWhenClosed_; }
    void setReleasedWhenClosed(bool released) { releasedWhenClosed_ = released; }

    // Key and main state. A borderless window cannot become key unless a subclass says so.
    virtual bool canBecomeKeyWindow() const;
    virtual bool canBecomeMainWindow() const { return canBecomeKeyWindow(); }
    bool isKeyWindow() const { return key_; }
    bool isMainWindow() const { return main_; }
    void makeKeyWindow();
    void makeMainWindow();
    void resignKeyWindow();

    // Ordering. orderFront brings the window up only while the application is active;
    // orderFrontRegardless always does.
    bool isVisible() const { return visible_; }
    void orderFront();
    void orderFrontRegardless();
    void orderOut();
    void makeKeyAndOrderFront();
    // Tells the delegate the window will close, then takes it off screen.
    void close();
    // Asks the delegate first; closes when it agrees.
    void performClose();

    // Content.
    const ViewPtr& contentView() const { return contentView_; }
    void setContentView(ViewPtr view);
    // The view that holds the content view (the window's frame view).
    const ViewPtr& frameView() const { return frameView_; }
    const std::shared_ptr<ViewController>& contentViewController() const { return contentVC_; }
    // The controller's view becomes the content view; the window takes its size.
    void setContentViewController(std::shared_ptr<ViewController> controller);

    std::shared_ptr<WindowController> windowController() const { return controller_.lock(); }
    void setWindowController(std::weak_ptr<WindowController> controller) {
        controller_ = std::move(controller);
    }
    std::shared_ptr<WindowDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WindowDelegate> delegate) { delegate_ = std::move(delegate); }

    WindowAnimator animator() { return WindowAnimator(shared_from_this()); }

    // Input, as the window server delivers it. The defaults hand the event to the content
    // view, unless the window ignores mouse events.
    virtual void mouseDown(const Event& event) { toContent(event); }
    virtual void mouseUp(const Event& event) { toContent(event); }
    virtual void mouseDragged(const Event& event) { toContent(event); }
    virtual void scrollWheel(const Event& event) { toContent(event); }
    // The pointer came onto the window or left it. Leaving reaches the content even while the
    // window ignores the mouse, so that nothing inside stays hovered once the pointer is gone.
    virtual void mouseEntered(const Event& event) { toContent(event); }
    virtual void mouseExited(const Event& event) { deliverToContent(event); }
    // Makes the event the application's current one, then dispatches it.
    void sendEvent(const Event& event);
    // Hands the event to the handler of its type (a key-down to the first responder). For an
    // event the application already made its current one.
    void dispatchEvent(const Event& event);

    // The view that receives the window's key-downs: none at first. Making a view first
    // responder asks the current one to resign first; a view that does not accept, or one
    // that lies in another window, is refused. None clears it (when the holder resigns).
    bool makeFirstResponder(const std::shared_ptr<View>& view);
    std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }

    // Background, content view's layer background and content view, at the window's opacity
    // (times its frame view's and content view's), cut to the window's frame.
    // A drawing is told what it changed of the one before it where its content view can tell
    // and nothing else the window draws changed.
    void drawContent(render::Canvas& canvas, const render::Image& behind, Point originInBehind,
                     const Recomposition& again) const override;
    void drawContent(render::Canvas& canvas, const render::Image& behind,
                     Point originInBehind) const {
        drawContent(canvas, behind, originInBehind, {});
    }

    // The window server let go of the window (the client session ended): it is off screen,
    // neither key nor main, and nobody is told.
    void forgetPresentation();

private:
    friend class WindowAnimator;
    // What a drawing of the window drew with, beside its content's pixels.
    struct Drawn {
        double opacity = 1;
        graphics::RGBA background;
        std::optional<graphics::RGBA> layerBackground;
        const View* content = nullptr;
        Size size;
        std::optional<uint64_t> contentDrawing; // the content view's drawing, when it counts
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawnNow(double opacity, const std::optional<View::DrawnChange>& content) const;
    WindowChange changeOver(const Drawn& now,
                            const std::optional<View::DrawnChange>& content) const;
    bool drewLastWith(const Recomposition& again) const;

    void toContent(const Event& event) {
        if (!ignoresMouse_) {
            deliverToContent(event);
        }
    }
    void deliverToContent(const Event& event) {
        // Held for the call: what the view does with the event may replace it.
        const ViewPtr content = contentView_;
        content->mouseEvent(event);
    }
    void present();
    // Sets a presented value; the window server hears of it only when it changes.
    template <class T>
    void presentChange(T& field, T value) {
        if (field != value) {
            field = value;
            present();
        }
    }
    void post(const char* name, void (WindowDelegate::*method)(const notify::Notification&));
    void registerWithApplication();
    void replaceAnimation(const std::string& property, std::shared_ptr<PropertyAnimation> next);

    int number_;
    mutable uint64_t drawings_ = 0;
    mutable std::optional<Drawn> lastDrawn_;
    std::weak_ptr<View> firstResponder_;
    Rect frame_;
    int level_ = WindowLevel::normal;
    double alpha_ = 1;
    bool opaque_ = true;
    Color background_ = Color::white();
    bool hasShadow_ = true;
    uint64_t collectionBehavior_ = CollectionBehavior::none;
    SharingType sharingType_ = SharingType::readOnly;
    bool ignoresMouse_ = false;
    std::string role_ = AccessibilityRole::window;
    std::string subrole_ = AccessibilityRole::standardWindowSubrole;
    uint64_t styleMask_;
    bool hidesOnDeactivate_ = false;
    bool movableByBackground_ = false;
    bool becomesKeyOnlyIfNeeded_ = false;
    bool releasedWhenClosed_ = true;
    bool key_ = false;
    bool main_ = false;
    bool visible_ = false;
    bool registered_ = false;
    uint64_t orderStamp_ = 0;
    ViewPtr frameView_;
    ViewPtr contentView_;
    std::shared_ptr<ViewController> contentVC_;
    std::weak_ptr<WindowController> controller_;
    std::weak_ptr<WindowDelegate> delegate_;
    std::map<std::string, std::shared_ptr<PropertyAnimation>> animations_;
};

using WindowPtr = std::shared_ptr<Window>;

} // namespace platform::appkit
