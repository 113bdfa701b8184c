#pragma once

#include "platform/defaults/Key.hpp"

#include <cstdint>

namespace kelvara {

// The application frame's settings keys, each made once on first use.
struct SettingsKeys {
    // How many times the application launched; each launch adds one.
    static const platform::defaults::Key<int64_t>& launchCount();
    // The status-bar icon is hidden; the panel then opens centred on the pointer.
    static const platform::defaults::Key<bool>& hideMenubarIcon();
    // False while the panel is shown.
    static const platform::defaults::Key<bool>& popoverClosed();
};

} // namespace kelvara
