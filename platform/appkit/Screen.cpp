/*
 * Builds the application's Screen objects from the window server's screen layouts, flipping each
 * top-left frame into bottom-left global coordinates against the primary screen's height. A map
 * keyed by display ID lasts between calls, so a display keeps its object. Each call to screens()
 * updates those objects in place and drops displays that are no longer reported. main() calls
 * screens(), so it refreshes them as well.
 */
#include "platform/appkit/Screen.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/appkit/WindowServer.hpp"

namespace platform::appkit {

namespace {

// Screens by display ID, so that a display keeps its Screen object.
std::map<displays::DisplayID, std::shared_ptr<Screen>>& known() {
    static auto* screens = new std::map<displays::DisplayID, std::shared_ptr<Screen>>;
    return *screens;
}

} // namespace

std::vector<std::shared_ptr<Screen>> Screen::screens() {
    const auto layouts = WindowServer::shared().screenLayouts();
    // The first layout is the primary screen, and its height is the axis the frames are flipped
    // about; with no layouts the height is 0.
    const double primaryHeight = layouts.empty() ? 0 : layouts.front().frameTopLeft.height();
    std::vector<std::shared_ptr<Screen>> result;
    std::map<displays::DisplayID, std::shared_ptr<Screen>> next;
    for (const auto& layout : layouts) {
        const Rect frame = flipped(layout.frameTopLeft, primaryHeight);
        // The dock height is taken off the bottom and the menu bar height off the top. A 1440×900
        // frame at the origin, with a 24 menu bar and a 70 dock, gives (0, 70) and 1440×806.
        const Rect visible{
            {frame.minX(), frame.minY() + layout.dockHeight},
            {frame.width(), frame.height() - layout.menuBarHeight - layout.dockHeight}};
        std::map<std::string, DescriptionValue> description{{deviceIsScreenKey, std::string("YES")},
                                                            {deviceSizeKey, frame.size}};
        if (layout.describesScreenNumber) {
            description[screenNumberKey] = static_cast<int64_t>(layout.displayID);
        }
        auto screen = known().contains(layout.displayID) ? known()[layout.displayID] : nullptr;
        if (screen) {
            *screen = Screen(frame, visible, layout.name, std::move(description));
        } else {
            screen = std::make_shared<Screen>(frame, visible, layout.name, std::move(description));
        }
        next[layout.displayID] = screen;
        result.push_back(screen);
    }
    // Displays missing from this call drop out of the map; their objects live on only where
    // someone still holds them.
    known() = std::move(next);
    return result;
}

std::shared_ptr<Screen> Screen::main() {
    auto all = screens();
    if (all.empty()) {
        return nullptr;
    }
    if (auto key = Application::shared().keyWindow()) {
        if (auto screen = key->screen()) {
            return screen;
        }
    }
    return all.front();
}

} // namespace platform::appkit
