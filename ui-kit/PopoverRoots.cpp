/*
 * Implements the kit's roots: the app root that owns an EnvState, the popover root that swaps its
 * content for a clear placeholder of the same size while that state says closed, and the padded
 * popover layout. Visibility changes go through visibilityChanged, which opens at once or
 * schedules the close as a delayed main-thread task stored in the EnvState.
 */
#include "ui-kit/PopoverRoots.hpp"

#include "foundation/Dispatch.hpp"
#include "foundation/Preview.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui-kit/FocusRings.hpp"
#include "ui-kit/LayoutHelpers.hpp"
#include "ui-kit/SizeReader.hpp"

namespace kelvara {

using platform::ui::Alignment;
using platform::ui::Conditional;
using platform::ui::HorizontalAlignment;
using platform::ui::Size;
using platform::ui::VStack;

namespace {

// Links the focus-ring rule into every program that shows a kit root; once, at load, rather
// than on every evaluation of a root's body.
[[maybe_unused]] const bool focusRingsRemoved = (removeFocusRings(), true);

} // namespace

View KelvaraView::body(platform::ui::Context& context) const {
    (void)context.state(accentColor);
    // The EnvState is made with (false, true) on the first evaluation only; later evaluations get
    // the same object, which the content reads as an environment object.
    const auto env = context.state(std::make_shared<EnvState>(false, true)).get();
    return content.environmentObject(env);
}

View PopoverView::body(platform::ui::Context& context) const {
    // Reads the EnvState that an ancestor such as KelvaraView put in the environment.
    const auto env = context.environmentObject<EnvState>();
    (void)context.state(name);
    // The content's last measured size, written by sizeReader while the content is shown, so the
    // placeholder keeps the popover's size; it is {0, 0} before the first measurement.
    const auto size = context.state(Size{0, 0});
    const bool placeholder = !isPreview() && env->closed.get();
    View shown = placeholder ? View(Color::clear()).frame(size->width, size->height)
                             : sizeReader(content().focusable(false), size.binding());
    const Binding<bool> isVisible = visible;
    // Only one branch of the conditional holds a real view at a time; onAppear reports the
    // visibility at first appearance, and onChange reports each later change.
    return VStack({Conditional(placeholder, placeholder ? shown : View(),
                               placeholder ? View() : shown)})
        .onAppear([env, isVisible] { visibilityChanged(env, isVisible.get()); })
        .onChange<bool>(visible.get(), [env](const bool& now) { visibilityChanged(env, now); });
}

void PopoverView::visibilityChanged(const std::shared_ptr<EnvState>& env, bool visible) {
    if (visible) {
        env->setMenuHideTask(nullptr);
        env->closed = false;
        return;
    }
    // The task holds its own shared pointer to env, so the state lives until the task runs or is
    // replaced.
    env->setMenuHideTask(mainAsyncAfter(kCloseDelayMs, [env] { env->closed = true; }));
}

View PaddedPopoverView::body(platform::ui::Context& context) const {
    const View kept = context.state(background);
    // The ZStack lists the background first, so it draws beneath the content.
    return platform::ui::ZStack(
               {kept.scaleEffect(1.5),
                fillFrame(
                    VStack({.alignment = HorizontalAlignment::leading, .spacing = 10}, {content})
                        .padding(),
                    Alignment::topLeading())})
        .preferredColorScheme(platform::ui::ColorScheme::light);
}

} // namespace kelvara
