/*
 * Looks up the hosting view registered for the host and, if it has a window, makes it that
 * window's first responder.
 */
#include "platform/ui/HostFirstResponder.hpp"

#include "platform/appkit/Window.hpp"
#include "platform/ui/HostingView.hpp"

namespace platform::ui {

void makeHostFirstResponder(ViewHost& host) {
    if (auto* hosting = HostingView::hostingViewOf(host)) {
        if (auto window = hosting->window()) {
            window->makeFirstResponder(hosting->shared_from_this());
        }
    }
}

} // namespace platform::ui
