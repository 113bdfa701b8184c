#pragma once

#include "platform/appkit/View.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/ui/PlatformView.hpp"
#include "platform/ui/View.hpp"

#include <functional>
#include <memory>

namespace kelvara {

// What a view does with the window it is shown in.
using WindowChange = std::function<void(platform::appkit::Window&)>;

// A window-system view that hands each window it moves into to its `modifier`; leaving a
// window calls nothing. Made from a frame alone it has no modifier and does nothing.
class WindowModifierView : public platform::appkit::View {
public:
    explicit WindowModifierView(platform::Rect frame = {}) : View(frame) {}

    WindowChange modifier;

    void viewDidMoveToWindow() override;
};

// The framework's view backed by a WindowModifierView. The window-system view is made once,
// with the function of that moment; a later function at the same place does not reach it.
struct WindowModifier {
    WindowChange modifier;

    struct Coordinator {};
    std::shared_ptr<Coordinator> makeCoordinator() const { return std::make_shared<Coordinator>(); }
    std::shared_ptr<WindowModifierView> makeView(Coordinator&) const;
    void updateView(WindowModifierView&, Coordinator&) const {}
};

// The view with a WindowModifier behind it, centred: it reaches the window the view is shown
// in as soon as the view is placed there (and again in each window it moves to). It takes
// no space beyond the view's frame and draws nothing.
platform::ui::View windowModifier(const platform::ui::View& view, WindowChange modifier);

} // namespace kelvara
