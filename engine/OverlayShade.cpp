/*
 * Dims one display with a black overlay window. shade() wraps the new amount in a work item and
 * hands it to create(). create() makes the window if it is missing, then runs the item on the main
 * queue. The item calls update(), which fits the window to the screen and sets its opacity. The
 * window is looked up in the shared store at each step and never held here; this object keeps only
 * the two pending items, both of which capture it weakly.
 */
#include "engine/OverlayShade.hpp"

#include "engine/WindowControllerStore.hpp"
#include "foundation/AnimationPresets.hpp"
#include "foundation/AppKitHelpers.hpp"
#include "foundation/NumberMapping.hpp"
#include "foundation/StoryboardWindow.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/runtime/MainExecutor.hpp"

namespace noctavo {

using namespace std::chrono_literals;
using platform::appkit::Color;

namespace {

// Cancels the item if there is one and clears the pointer, so a second call, or a later check of
// the member, finds nothing pending.
void cancel(kelvara::WorkItemPtr& item) {
    if (item) {
        item->cancel();
    }
    item = nullptr;
}

} // namespace

// The constructor is private, so make_shared cannot reach it. Owning the object through a
// shared_ptr is what lets weak_from_this() work in shade() and update().
std::shared_ptr<OverlayShade> OverlayShade::make(DisplayID id) {
    return std::shared_ptr<OverlayShade>(new OverlayShade(id));
}

// Pending items are not cancelled here; they hold only a weak pointer and do nothing once the
// object is gone.
OverlayShade::~OverlayShade() = default;

std::optional<float> OverlayShade::brightnessLeftOnScreen(DisplayID id) {
    auto controller = windowController(id, WindowKind::shade);
    if (!controller || !controller->window() || !controller->window()->contentView()) {
        return std::nullopt;
    }
    // The opacity is mapped back from its range 0.01...0.85 and inverted: alpha 0.85 gives 0,
    // alpha 0.43 gives 1 - 0.5 = 0.5, and alpha 0.01 gives 1.
    const auto alpha = static_cast<float>(controller->window()->contentView()->alphaValue());
    return 1.0f - kelvara::mapNumber(alpha, 0.01f, 0.85f, 0.0f, 1.0f);
}

void OverlayShade::cancelPending() {
    cancel(shader_);
    cancel(shadeCloser_);
}

void OverlayShade::closeWindow() {
    closeWindowController(id_, WindowKind::shade);
}

void OverlayShade::shade(double amount, bool animated, bool needed) {
    auto screen = screenForDisplayID(id_);
    if (!needed || !screen) {
        cancelPending();
        closeWindow();
        return;
    }
    // A close scheduled by an earlier fade would otherwise shut the window this call is about to
    // show.
    cancel(shadeCloser_);
    std::weak_ptr<OverlayShade> weak = weak_from_this();
    auto update = kelvara::WorkItem::make([weak, screen, animated, amount] {
        if (auto self = weak.lock()) {
            self->update(screen, animated, amount);
        }
    });
    // Only the newest amount stays pending; an earlier update that has not yet run is cancelled,
    // so rapid calls end with the last amount.
    cancel(shader_);
    shader_ = update;
    create(true, shader_);
}

void OverlayShade::update(const ScreenPtr& screen, bool animated, double amount) {
    auto controller = windowController(id_, WindowKind::shade);
    auto window = controller ? controller->window() : nullptr;
    if (!window) {
        return;
    }
    window->setFrameOrigin(screen->frame().origin);
    window->setFrame(screen->frame(), false);
    const auto& content = window->contentView();
    if (animated && content && content->layer()) {
        content->layer()->addTransition(
            kelvara::makeTransition("fade", "fromTop",
                                    kelvara::CAMediaTimingFunction::easeOutQuart(), 0.6, 0, 1),
            platform::appkit::kTransitionKey);
    }
    if (content) {
        // Amount 0.5 becomes alpha 0.43. Amounts outside 0...1 are clamped first, so 1.4 gives
        // 0.85.
        content->setAlphaValue(
            kelvara::mapNumber(kelvara::clamp(amount, 0.0, 1.0), 0.0, 1.0, 0.01, 0.85));
    }
    // Below 0.01, negatives included, the overlay no longer darkens, so it is closed.
    if (amount >= 0.01) {
        return;
    }
    if (!animated) {
        closeWindow();
        return;
    }
    cancel(shadeCloser_);
    std::weak_ptr<OverlayShade> weak = weak_from_this();
    // Waits 610 ms, just past the 0.6 given to the fade, so the fade is seen before the window
    // goes.
    shadeCloser_ = kelvara::mainAsyncAfter(610, [weak] {
        if (auto self = weak.lock()) {
            self->closeWindow();
        }
    });
}

void OverlayShade::create(bool needed, kelvara::WorkItemPtr followUp) {
    auto screen = screenForDisplayID(id_);
    if (!needed || !screen) {
        closeWindow();
        return;
    }
    auto& executor = platform::runtime::MainExecutor::shared();
    auto existing = windowController(id_, WindowKind::shade);
    // An existing window is reused. The follow-up is posted rather than run at once, so it runs on
    // a later turn of the main queue.
    if (existing && existing->window()) {
        if (followUp) {
            executor.post([followUp] { followUp->perform(); });
        }
        return;
    }
    WindowControllerPtr slot = existing;
    kelvara::createWindow("shadeWindowController", slot,
                          {.screen = screen,
                           .show = true,
                           .backgroundColor = Color::clear(),
                           .level = platform::displays::kShieldingWindowLevel,
                           .fillScreen = true,
                           .stationary = true});
    // A null slot, when no window was made, removes the key instead of storing nothing.
    setWindowController(id_, WindowKind::shade, slot);
    if (slot && slot->window()) {
        auto& window = *slot->window();
        window.setIgnoresMouseEvents(true);
        if (const auto& content = window.contentView()) {
            content->setWantsLayer(true);
            // A new overlay starts at the 1 % opacity that stands for no darkening; the follow-up
            // then sets the real amount.
            content->setAlphaValue(0.01);
            kelvara::applyBackgroundColor(content, Color::black());
            content->setNeedsDisplayInRect(window.frame());
        }
    }
    if (followUp) {
        executor.scheduleAfter(10ms, [followUp] { followUp->perform(); });
    }
}

} // namespace noctavo
