#pragma once

#include "foundation/Dispatch.hpp"
#include "foundation/PanelWindow.hpp"
#include "platform/ui/View.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvara {

// The frame's one notification panel: a borderless floating panel whose top right corner
// meets the main screen's visible top right corner, closed after a delay. Showing another
// shuts the previous panel down at once and replaces its pending close, so only the newest
// delay counts. Showing never activates the application. Main thread only.
class NotificationPanel : public std::enable_shared_from_this<NotificationPanel> {
public:
    // The lines a notification shows: "# " and the title first (a heading) when there is a
    // title, then the given lines.
    static std::vector<std::string> displayedLines(const std::string& title,
                                                   const std::vector<std::string>& lines);

    // Shows the content; nothing happens without a main screen. Closes after `closeAfterMs`
    // milliseconds (0: on the next turn of the main queue).
    void show(platform::ui::View content, int64_t closeAfterMs);
    // Closes a visible panel and detaches it from its controller; the closed panel is kept
    // until the next show replaces it.
    void close();

    const std::shared_ptr<PanelWindow>& panel() const { return notificationPopover_; }

private:
    void setPanel(std::shared_ptr<PanelWindow> panel);
    void setCloser(WorkItemPtr closer);

    std::shared_ptr<PanelWindow> notificationPopover_;
    WorkItemPtr notificationCloser_;
};

} // namespace kelvara
