/*
 * Gathers into one JSON object what the panel shows: whether it is visible and where it is, the
 * status item, whether a popover is open, the rows, the stored settings, the master level and the
 * gallery's values. The rows come from ContentView::rowsOf, and each reason text comes from
 * DisplayRowView::disabledReasonText, so the snapshot lists the same rows and words the panel
 * draws. Every level passes through levelValue, so a float prints as its shortest decimal.
 */
#include "app/ApplicationState.hpp"

#include "app-frame/SettingsKeys.hpp"
#include "app-frame/StatusBarController.hpp"
#include "app/ContentView.hpp"
#include "app/DisplayRows.hpp"
#include "app/GalleryCommand.hpp"
#include "app/NoctavoApp.hpp"
#include "engine/DisplayManager.hpp"
#include "engine/SettingsKeys.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/LoginItems.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace noctavo {

namespace {

using nlohmann::json;
namespace Defaults = platform::defaults::Defaults;

json frameOf(const platform::Rect& frame) {
    return {{"x", frame.minX()},
            {"y", frame.minY()},
            {"width", frame.width()},
            {"height", frame.height()}};
}

// The keys "exclude" and "reason" are always present and are null when the row shows no exclude
// button or no reason. A shown exclude button becomes an object holding the display's excluded
// flag.
json displayRow(const Display& display, bool excludeShown) {
    json row = {{"name", display.name()},
                {"id", display.id()},
                {"slider", levelValue(display.brightness().get())},
                {"enabled", display.canChangeBrightness().get()},
                {"exclude", nullptr},
                {"reason", nullptr}};
    if (excludeShown) {
        row["exclude"] = {{"excluded", display.excluded().get()}};
    }
    if (const auto& reason = display.disabledReason().get()) {
        const auto [first, second] = DisplayRowView::disabledReasonText(*reason);
        // The panel draws the reason as two lines, and here they are joined by one space into a
        // single string.
        row["reason"] = first + " " + second;
    }
    return row;
}

// The "All displays" row comes first when present. It has no id, is always enabled, and has null
// exclude and reason.
json rows(const DisplayManager& dm) {
    bool allDisplays = false;
    const auto displays = ContentView::rowsOf(dm, allDisplays);
    json list = json::array();
    if (allDisplays) {
        list.push_back({{"name", "All displays"},
                        {"slider", levelValue(dm.brightness().get())},
                        {"enabled", true},
                        {"exclude", nullptr},
                        {"reason", nullptr}});
    }
    // This is worked out once for all rows, because it depends only on how many online displays
    // without dummies there are.
    const bool excludeShown = DisplayRowView::showsExclude(dm);
    for (const auto& display : displays) {
        list.push_back(displayRow(*display, excludeShown));
    }
    return list;
}

json settings() {
    using Keys = noctavo::SettingsKeys;
    using FrameKeys = kelvara::SettingsKeys;
    // The login-item state is read from the system service. The other entries are read from the
    // stored defaults.
    return {{"launchAtLogin", platform::appkit::LoginItems::shared().isEnabled()},
            {"hideMenubarIcon", Defaults::get(FrameKeys::hideMenubarIcon())},
            {"adaptLuminance", Defaults::get(Keys::adaptLuminance())},
            {"useOnlyOverlay", Defaults::get(Keys::useOnlyOverlay())},
            {"brightnessKeysEnabled", Defaults::get(Keys::brightnessKeysEnabled())},
            {"brightnessKeysAllMonitors", Defaults::get(Keys::brightnessKeysAllMonitors())},
            {"launchCount", Defaults::get(FrameKeys::launchCount())},
            {"popoverClosed", Defaults::get(FrameKeys::popoverClosed())}};
}

bool settingsPopoverShown() {
    for (const auto& window : platform::appkit::Application::shared().windows()) {
        // This is true as soon as any visible window has the popover role at the pop-up-menu
        // level.
        if (window->isVisible() &&
            window->accessibilityRole() == platform::appkit::AccessibilityRole::popover &&
            window->level() == platform::appkit::WindowLevel::popUpMenu) {
            return true;
        }
    }
    return false;
}

} // namespace

json levelValue(float value) {
    // NaN and infinities become JSON null.
    if (!std::isfinite(value)) {
        return nullptr;
    }
    // The float's shortest decimal, read back as the double nearest to it.
    char buffer[32];
    // to_chars with no format writes the shortest decimal that reads back as the same float, so
    // 0.47f gives "0.47". Parsing that as a double gives the double nearest 0.47, which prints as
    // 0.47. Thirty-two bytes hold any float written this way.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double decimal = 0;
    std::from_chars(buffer, written.ptr, decimal);
    return decimal;
}

json applicationState(const NoctavoApp& app) {
    // The status bar may be absent, and each use below checks for that first.
    const auto& bar = app.appDelegate->statusBar;
    // The frame stays null unless the panel is visible.
    json panel = {{"shown", bar && bar->isPanelVisible()}, {"frame", nullptr}};
    if (bar && bar->isPanelVisible()) {
        panel["frame"] = frameOf(bar->window()->frame());
    }
    const auto& dm = DisplayManager::shared();
    return {{"panel", panel},
            {"statusItemVisible", bar && bar->statusItem->isVisible()},
            {"settingsShown", settingsPopoverShown()},
            {"rows", rows(dm)},
            {"settings", settings()},
            {"master", levelValue(dm.brightness().get())},
            {"gallery", galleryState()}};
}

} // namespace noctavo
