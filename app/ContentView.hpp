#pragma once

#include "engine/DisplayManager.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <memory>
#include <vector>

namespace noctavo {

// The width of the panel's content; the display rows use it too.
inline constexpr double popoverRowWidth = 250.0;

// The root view of the menu-bar panel: the window-button row at the top left while the
// status-bar icon is hidden, the brightness rows, and a bar with "Settings" (which opens the
// settings popover) and "Quit", on a rounded, blurred card with a shadow. Offered less height
// than it would like, the rows scroll and the bar stays in view.
//
// Controls carry ids for the console: "settings", "quit", and those of the rows.
struct ContentView {
    platform::ui::View body(platform::ui::Context& context) const;
    bool operator==(const ContentView&) const = default;

    // The displays that decide between a single row and "All displays": the online ones
    // without unmirrored dummies.
    static std::vector<DisplayPtr> filteredDisplays(const DisplayManager& dm);
    // The rows the panel shows, top to bottom: absent for "All displays", else the display.
    static std::vector<DisplayPtr> rowsOf(const DisplayManager& dm, bool& allDisplaysRow);

    // Asks the application to terminate (the panel's Quit button).
    static void quit();
};

} // namespace noctavo
