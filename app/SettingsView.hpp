#pragma once

#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <string>

namespace noctavo {

// The settings popover: launch at login, the five user settings as round check boxes with
// their notes, and three help buttons. Each check box writes its key and nothing else; the
// engine and the status bar react to the keys. Ids: "toggle-<key>" for each check box
// ("toggle-launchAtLogin" for the first), and "help-black", "help-dimming", "help-contact".
struct SettingsView {
    platform::ui::View body(platform::ui::Context& context) const;
    bool operator==(const SettingsView&) const = default;

    static constexpr const char* helpPage = "https://noctavo.app/help";
    static constexpr const char* contactPage = "https://noctavo.app/contact";
};

// Opens the address with the default handler when it parses as a URL; otherwise does nothing.
void openHelpPage(const std::string& address);

} // namespace noctavo
