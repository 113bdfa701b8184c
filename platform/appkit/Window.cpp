/*
 * Implements the window: its geometry, its key, main and ordering state kept with the Application
 * and WindowServer singletons, event routing, the first responder, drawing its content, and the
 * animator proxy. Setters change a field and then call present(), which sends a snapshot to the
 * window server only while the window is visible. State changes go through post(), which tells the
 * delegate first and then the default notification centre. drawContent keeps a drawing counter and
 * a record of what it last drew, so a later drawing can report only the areas its content view
 * changed. Animations are kept by property name, and a new one cancels the running one.
 */
#include "platform/appkit/Window.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/notify/NotificationCenter.hpp"

namespace platform::appkit {

namespace {

// Numbers start at 1 and go up by one for each window made; the counter has no lock.
int nextWindowNumber() {
    static int next = 0;
    return ++next;
}

// Linear mix: from 10 to 30 at p 0.25 gives 15.
double mix(double from, double to, double p) {
    return from + (to - from) * p;
}

// Mixes the origin and the size separately: halfway from (0, 0, 100, 100) to (100, 0, 200, 100)
// gives (50, 0, 150, 100).
Rect interpolate(const Rect& a, const Rect& b, double p) {
    return Rect::make(mix(a.minX(), b.minX(), p), mix(a.minY(), b.minY(), p),
                      mix(a.width(), b.width(), p), mix(a.height(), b.height(), p));
}

graphics::RGBA rgba(const Color& c) {
    return {c.red, c.green, c.blue, c.alpha};
}

} // namespace

// Animator proxy.

template <class Step>
void WindowAnimator::animate(const char* property, Step step) {
    // Held weakly so the animation does not keep the window alive; once the window is gone, its
    // steps do nothing.
    std::weak_ptr<Window> weak = window_;
    // The running animation of the property is cancelled before AnimationContext::animate makes
    // the new one.
    window_->replaceAnimation(property, nullptr);
    window_->replaceAnimation(property, AnimationContext::animate([weak, step](double p) {
                                  if (auto window = weak.lock()) {
                                      step(*window, p);
                                  }
                              }));
}

void WindowAnimator::setAlphaValue(double alpha) {
    const double from = window_->alphaValue();
    animate("alphaValue", [from, alpha](Window& window, double p) {
        // At the end the exact target is set instead of a mixed value; `from` is the alpha when
        // the call was made.
        window.setAlphaValue(p >= 1 ? alpha : mix(from, alpha, p));
    });
}

void WindowAnimator::setFrame(const Rect& frame, bool display) {
    const Rect from = window_->frame();
    animate("frame", [from, frame, display](Window& window, double p) {
        window.setFrame(p >= 1 ? frame : interpolate(from, frame, p), display);
    });
}

// Only the origin moves: a size the window takes during the move stays.
void WindowAnimator::setFrameOrigin(Point origin) {
    // Only the starting origin is captured; each step keeps whatever size the window has at that
    // moment.
    const Point from = window_->frame().origin;
    animate("frame", [from, origin](Window& window, double p) {
        window.setFrameOrigin(p >= 1 ? origin
                                     : Point{mix(from.x, origin.x, p), mix(from.y, origin.y, p)});
    });
}

// Window.

Window::Window(Rect contentRect, uint64_t styleMask)
    : number_(nextWindowNumber()), frame_(contentRect), styleMask_(styleMask),
      frameView_(std::make_shared<View>(Rect{{0, 0}, contentRect.size})),
      contentView_(std::make_shared<View>(Rect{{0, 0}, contentRect.size})) {
    // Lets View::window() find this window from any view below it. During construction no
    // shared_ptr owns the window yet, so window() still answers null and the content view is not
    // told here.
    frameView_->owner_ = this;
    frameView_->addSubview(contentView_);
}

Window::~Window() {
    // Cleared so that a view held elsewhere and outliving the window answers null from window().
    frameView_->owner_ = nullptr;
    for (auto& [property, animation] : animations_) {
        if (animation) {
            animation->cancel();
        }
    }
}

void Window::registerWithApplication() {
    // Registers only once; shared_from_this needs the window to be owned by a shared_ptr.
    if (!registered_) {
        registered_ = true;
        Application::shared().registerWindow(shared_from_this());
    }
}

void Window::present() {
    // A window that is not visible sends nothing; the sharing type goes as its int value.
    if (visible_) {
        WindowServer::shared().present({number_, level_, frame_, alpha_, ignoresMouse_,
                                        static_cast<int>(sharingType_), orderStamp_,
                                        weak_from_this()});
    }
}

Window::Drawn Window::drawnNow(double opacity,
                               const std::optional<View::DrawnChange>& content) const {
    // contentDrawing stays empty unless the content view counts its draws.
    Drawn now{opacity,     rgba(background_), std::nullopt, contentView_.get(),
              frame_.size, std::nullopt};
    if (contentView_ && contentView_->layer() && contentView_->layer()->backgroundColor) {
        now.layerBackground = rgba(*contentView_->layer()->backgroundColor);
    }
    if (content) {
        now.contentDrawing = content->draw;
    }
    return now;
}

// What the drawing just made changed over the last one: what its content view changed, when
// the content's drawing follows the one drawn with it last and all else stayed.
WindowChange Window::changeOver(const Drawn& now,
                                const std::optional<View::DrawnChange>& content) const {
    // With no areas, the whole window counts as changed.
    WindowChange change{drawings_, std::nullopt};
    if (!lastDrawn_ || !content || !lastDrawn_->contentDrawing) {
        return change;
    }
    Drawn before = *lastDrawn_;
    // The content's draw number must be exactly one more than before. If the last drawing recorded
    // draw 7 and now it is 8, with all else equal, the view's areas are used; 9, or a changed
    // background, size or opacity, gives the whole window.
    before.contentDrawing = *before.contentDrawing + 1;
    if (before == now) {
        change.areas = content->areas;
    }
    return change;
}

// Whether the caller's behind is the one the last drawing drew with, and the content view's
// last drawing was that one too.
bool Window::drewLastWith(const Recomposition& again) const {
    // Compared before drawContent increments drawings_, so it matches the count left by the
    // previous drawing.
    if (again.behindUnchangedSince != drawings_ || !lastDrawn_ || !contentView_) {
        return false;
    }
    const auto drawn = contentView_->lastDrawnChange();
    return drawn && lastDrawn_->contentDrawing == drawn->draw;
}

void Window::drawContent(render::Canvas& canvas, const render::Image& behind, Point originInBehind,
                         const Recomposition& again) const {
    // Checked before drawings_ counts this drawing.
    const bool behindUnchanged = drewLastWith(again);
    ++drawings_;
    // For example, 0.5 × 1 × 0.8 gives 0.4.
    double opacity = alpha_ * frameView_->alphaValue();
    if (contentView_) {
        opacity *= contentView_->alphaValue();
    }
    if (opacity <= 0) {
        // An invisible drawing draws nothing and forgets the record, so the next one reports the
        // whole window changed; it still counts in drawings_.
        lastDrawn_.reset();
        return;
    }
    // Nothing a window draws shows outside its frame: its layer is no larger.
    const Rect bounds{{0, 0}, frame_.size};
    canvas.beginLayer(bounds);
    graphics::Path area;
    area.addRect(bounds);
    canvas.fill(area, rgba(background_));
    // The layer background is filled over the window background, not in place of it.
    if (contentView_ && contentView_->layer() && contentView_->layer()->backgroundColor) {
        canvas.fill(area, rgba(*contentView_->layer()->backgroundColor));
    }
    if (contentView_) {
        if (behindUnchanged) {
            // Said before draw, so the view can reuse what it derived from the backdrop last time.
            contentView_->backdropUnchanged();
        }
        contentView_->draw(canvas, &behind, originInBehind);
    }
    render::LayerEffects effects;
    effects.opacity = opacity;
    // Read after draw, so it describes this drawing.
    const auto content = contentView_ ? contentView_->lastDrawnChange() : std::nullopt;
    const Drawn now = drawnNow(opacity, content);
    if (again.limit) {
        // The caller's limit turns the change into the region where the layer is put down.
        effects.putDownWithin = again.limit(changeOver(now, content));
    }
    lastDrawn_ = now;
    canvas.endLayer(effects);
}

void Window::post(const char* name, void (WindowDelegate::*method)(const notify::Notification&)) {
    // The notification's object is this window and it carries no user info.
    const notify::Notification notification{name, this, {}};
    if (auto d = delegate()) {
        ((*d).*method)(notification);
    }
    notify::NotificationCenter::defaultCenter().post(notification);
}

void Window::replaceAnimation(const std::string& property,
                              std::shared_ptr<PropertyAnimation> next) {
    // operator[] makes an empty slot the first time a property is used.
    auto& slot = animations_[property];
    // Passing the running animation again does not cancel it; passing null cancels it and empties
    // the slot.
    if (slot && slot != next) {
        slot->cancel();
    }
    slot = std::move(next);
}

void Window::setFrame(const Rect& frame, bool /*display*/) {
    const Rect old = frame_;
    // An equal frame changes nothing and posts nothing.
    if (old == frame) {
        return;
    }
    const auto oldScreen = screen();
    frame_ = frame;
    frameView_->setFrame(Rect{{0, 0}, frame.size});
    contentView_->setFrame(Rect{{0, 0}, frame.size});
    present();
    // When both the origin and the size change, the move is posted before the resize.
    if (old.origin != frame.origin) {
        post(didMoveNotification, &WindowDelegate::windowDidMove);
    }
    if (old.size != frame.size) {
        post(didResizeNotification, &WindowDelegate::windowDidResize);
    }
    if (screen() != oldScreen) {
        // The screen change goes only to the default centre, not to the delegate.
        notify::NotificationCenter::defaultCenter().post(didChangeScreenNotification, this);
    }
}

void Window::setFrameOrigin(Point origin) {
    setFrame(Rect{origin, frame_.size});
}

void Window::setContentSize(Size size) {
    setFrame(Rect{frame_.origin, size});
}

void Window::center() {
    auto target = screen();
    if (!target) {
        target = Screen::main();
    }
    if (!target) {
        return;
    }
    const Rect& v = target->visibleFrame();
    // Visible frame (0, 0, 1000, 800) and window 400×300: x = 300, free height 500, y = 250 + 83.3
    // = 333.3.
    const double freeHeight = v.height() - frame_.height();
    setFrameOrigin(
        {v.minX() + (v.width() - frame_.width()) / 2, v.minY() + freeHeight / 2 + freeHeight / 6});
}

std::shared_ptr<Screen> Window::screen() const {
    std::shared_ptr<Screen> best;
    double bestArea = 0;
    for (const auto& candidate : Screen::screens()) {
        const double area = candidate->frame().intersectionArea(frame_);
        // Strictly larger wins, so on a tie the earlier screen stays; a window overlapping no
        // screen gets null.
        if (area > bestArea) {
            best = candidate;
            bestArea = area;
        }
    }
    return best;
}

void Window::setLevel(int level) {
    presentChange(level_, level);
}

void Window::setAlphaValue(double alpha) {
    presentChange(alpha_, alpha);
}

void Window::setSharingType(SharingType type) {
    presentChange(sharingType_, type);
}

void Window::setIgnoresMouseEvents(bool ignores) {
    presentChange(ignoresMouse_, ignores);
}

bool Window::canBecomeKeyWindow() const {
    // Either the titled or the resizable bit is enough.
    return (styleMask_ & (StyleMask::titled | StyleMask::resizable)) != 0;
}

void Window::makeKeyWindow() {
    if (key_ || !canBecomeKeyWindow()) {
        return;
    }
    registerWithApplication();
    // The previous key window resigns first, so its resign notification comes before this window's
    // become-key.
    if (auto previous = Application::shared().keyWindow(); previous && previous.get() != this) {
        previous->resignKeyWindow();
    }
    key_ = true;
    Application::shared().setKeyWindow(shared_from_this());
    post(didBecomeKeyNotification, &WindowDelegate::windowDidBecomeKey);
    if (canBecomeMainWindow()) {
        makeMainWindow();
    }
}

void Window::makeMainWindow() {
    if (main_ || !canBecomeMainWindow()) {
        return;
    }
    registerWithApplication();
    if (auto previous = Application::shared().mainWindow(); previous && previous.get() != this) {
        // The previous main window loses main without a notification; the Application's main
        // window is replaced just below.
        previous->main_ = false;
    }
    main_ = true;
    Application::shared().setMainWindow(shared_from_this());
    post(didBecomeMainNotification, &WindowDelegate::windowDidBecomeMain);
}

void Window::resignKeyWindow() {
    if (!key_) {
        return;
    }
    key_ = false;
    Application::shared().setKeyWindow(nullptr);
    post(didResignKeyNotification, &WindowDelegate::windowDidResignKey);
}

void Window::orderFront() {
    registerWithApplication();
    visible_ = true;
    // While the application is inactive, a window ordered before keeps its stamp; stamp 0 means
    // never ordered, so the first ordering always takes one.
    if (Application::shared().isActive() || orderStamp_ == 0) {
        orderStamp_ = Application::shared().nextOrderStamp();
    }
    present();
}

void Window::orderFrontRegardless() {
    registerWithApplication();
    visible_ = true;
    orderStamp_ = Application::shared().nextOrderStamp();
    present();
}

void Window::orderOut() {
    if (!visible_) {
        return;
    }
    visible_ = false;
    // After withdrawal, resigning key posts a notification; losing main does not.
    WindowServer::shared().withdraw(number_);
    if (key_) {
        resignKeyWindow();
    }
    if (main_) {
        main_ = false;
        Application::shared().setMainWindow(nullptr);
    }
}

void Window::makeKeyAndOrderFront() {
    orderFront();
    makeKeyWindow();
}

void Window::close() {
    post(willCloseNotification, &WindowDelegate::windowWillClose);
    // Editing ends with the window, so a field's typed text is taken in, not dropped.
    makeFirstResponder(nullptr);
    orderOut();
}

void Window::performClose() {
    auto d = delegate();
    // With no delegate, the window closes.
    if (!d || d->windowShouldClose(*this)) {
        close();
    }
}

void Window::setContentView(ViewPtr view) {
    if (view == contentView_) {
        return;
    }
    // If the old content view was in this window, it and its subviews are told they left it.
    contentView_->removeFromSuperview();
    contentView_ = std::move(view);
    contentView_->setFrame(Rect{{0, 0}, frame_.size});
    frameView_->addSubview(contentView_);
}

void Window::setContentViewController(std::shared_ptr<ViewController> controller) {
    contentVC_ = std::move(controller);
    if (!contentVC_) {
        return;
    }
    auto view = contentVC_->view();
    // Read before setContentView, which resizes the view to the window; a 600×400 view then makes
    // the window 600×400, while a zero size leaves it as it was.
    const Size size = view->frame().size;
    setContentView(view);
    if (size.width > 0 && size.height > 0) {
        setContentSize(size);
    }
}

void Window::sendEvent(const Event& event) {
    Application::shared().setCurrentEvent(event);
    dispatchEvent(event);
}

void Window::dispatchEvent(const Event& event) {
    switch (event.type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
        mouseDown(event);
        break;
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
        mouseUp(event);
        break;
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
        mouseDragged(event);
        break;
    case EventType::scrollWheel:
        scrollWheel(event);
        break;
    case EventType::mouseEntered:
        mouseEntered(event);
        break;
    case EventType::mouseExited:
        mouseExited(event);
        break;
    case EventType::keyDown:
        // With no first responder, the key-down is dropped; unlisted event types are ignored.
        if (auto responder = firstResponder()) {
            responder->keyDown(event);
        }
        break;
    default:
        break;
    }
}

bool Window::makeFirstResponder(const std::shared_ptr<View>& view) {
    if (view && (!view->acceptsFirstResponder() || view->window().get() != this)) {
        return false;
    }
    // Making the current view first responder again skips resigning; if the current one refuses,
    // nothing changes.
    if (auto current = firstResponder(); current && current != view) {
        if (!current->resignFirstResponder()) {
            return false;
        }
    }
    // Held weakly: a view freed elsewhere stops being first responder.
    firstResponder_ = view;
    return true;
}

void Window::forgetPresentation() {
    // Nothing is withdrawn from the window server and no notification is posted.
    for (auto& [property, animation] : animations_) {
        if (animation) {
            animation->cancel();
        }
    }
    animations_.clear();
    visible_ = false;
    key_ = false;
    main_ = false;
}

} // namespace platform::appkit
