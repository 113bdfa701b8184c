/*
 * Hands the window a view lands in to a stored function: makeView copies the function into a
 * window-system view, which calls it each time it moves into a window.
 */
#include "ui-kit/WindowModifier.hpp"

namespace kelvara {

void WindowModifierView::viewDidMoveToWindow() {
    // Removal from a window, or an empty function, calls nothing.
    if (auto window = this->window(); window && modifier) {
        modifier(*window);
    }
    View::viewDidMoveToWindow();
}

std::shared_ptr<WindowModifierView> WindowModifier::makeView(Coordinator&) const {
    auto view = std::make_shared<WindowModifierView>();
    view->modifier = modifier;
    return view;
}

platform::ui::View windowModifier(const platform::ui::View& view, WindowChange modifier) {
    return view.background(platform::ui::Representable(WindowModifier{std::move(modifier)}),
                           platform::ui::Alignment::center());
}

} // namespace kelvara
