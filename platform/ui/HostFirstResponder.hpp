#pragma once

namespace platform::ui {

class ViewHost;

// Makes the hosting view that shows the host's tree its window's first responder, so the
// window's key-downs reach the host; nothing for a host without a hosting view or window.
void makeHostFirstResponder(ViewHost& host);

} // namespace platform::ui
