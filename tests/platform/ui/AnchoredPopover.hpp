#pragma once

#include "platform/appkit/Application.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/Popover.hpp"
#include "platform/ui/UI.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

// An 80 x 20 anchor window on the desktop, a popover of the content hanging from it (its arrow
// on top), and the popover's own window: the window the anchor's showing put on screen, null
// when none opened. close() takes both off the screen.
struct AnchoredPopover {
    std::shared_ptr<appkit::Window> anchor;
    std::shared_ptr<appkit::Window> popover;

    void close() const {
        for (const auto& window : {popover, anchor}) {
            if (window) {
                window->orderOut();
            }
        }
    }
};

inline std::vector<std::shared_ptr<appkit::Window>> visibleWindows() {
    auto windows = appkit::Application::shared().windows();
    std::erase_if(windows, [](const auto& window) { return !window->isVisible(); });
    return windows;
}

inline AnchoredPopover openAnchoredPopover(Point anchorOrigin, std::function<View()> content) {
    const View root = popover(Text("anchor").frame(80, 20), Binding<bool>::constant(true),
                              PopoverArrowEdge::top, std::move(content));
    auto controller = std::make_shared<HostingController>(root);
    const auto before = visibleWindows();
    AnchoredPopover shown;
    shown.anchor = std::make_shared<appkit::Window>(Rect{anchorOrigin, {80, 20}});
    shown.anchor->setContentViewController(controller);
    shown.anchor->orderFrontRegardless();
    controller->hostingView()->setRootView(root); // lays out again, now in a window
    runtime::ExecutorDriver::shared().runUntilIdle();
    for (const auto& window : visibleWindows()) {
        if (window != shown.anchor &&
            std::find(before.begin(), before.end(), window) == before.end()) {
            shown.popover = window;
        }
    }
    return shown;
}

} // namespace platform::ui
