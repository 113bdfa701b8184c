/*
 * Keeps at most one notification panel and one pending close. Each show replaces both: it forces
 * the old panel closed, cancels the old timer, and places the new panel against the main screen's
 * visible top right.
 */
#include "app-frame/NotificationPanel.hpp"

#include "platform/appkit/Screen.hpp"

namespace kelvara {

std::vector<std::string> NotificationPanel::displayedLines(const std::string& title,
                                                           const std::vector<std::string>& lines) {
    std::vector<std::string> shown;
    if (!title.empty()) {
        // Example: the title "Saved" with the lines {"a"} gives {"# Saved", "a"}; an empty title
        // gives just {"a"}.
        shown.push_back("# " + title);
    }
    shown.insert(shown.end(), lines.begin(), lines.end());
    return shown;
}

void NotificationPanel::setPanel(std::shared_ptr<PanelWindow> panel) {
    // std::exchange stores the new panel first, so the old one is closed only after it is no
    // longer held.
    if (auto previous = std::exchange(notificationPopover_, std::move(panel))) {
        previous->forceClose();
    }
}

void NotificationPanel::setCloser(WorkItemPtr closer) {
    if (auto previous = std::exchange(notificationCloser_, std::move(closer))) {
        previous->cancel();
    }
}

void NotificationPanel::show(platform::ui::View content, int64_t closeAfterMs) {
    auto screen = platform::appkit::Screen::main();
    if (!screen) {
        return;
    }
    setPanel(PanelWindow::create(std::move(content), nullptr, std::nullopt));
    const auto visible = screen->visibleFrame();
    const auto size = notificationPopover_->contentView()->frame().size;
    PanelShowOptions options;
    // Example: a visible maxX of 1440 and maxY of 875 with 300 by 80 content give the origin
    // (1140, 795).
    options.point = platform::Point{visible.maxX() - size.width, visible.maxY() - size.height};
    notificationPopover_->show(options);
    std::weak_ptr<NotificationPanel> weak = weak_from_this();
    // The timer holds only a weak reference, so it does nothing once the owner is gone, and a
    // newer show cancels it first.
    setCloser(mainAsyncAfter(closeAfterMs, [weak] {
        if (auto self = weak.lock()) {
            self->close();
        }
    }));
}

void NotificationPanel::close() {
    if (notificationPopover_ && notificationPopover_->isVisible()) {
        notificationPopover_->forceClose();
    }
}

} // namespace kelvara
