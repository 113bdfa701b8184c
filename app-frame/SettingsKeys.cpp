/*
 * Builds each settings key once, on its first call, and returns a reference to that one heap
 * object, which is never freed and so stays valid for the whole process.
 */
#include "app-frame/SettingsKeys.hpp"

namespace kelvara {

using platform::defaults::Key;

const Key<int64_t>& SettingsKeys::launchCount() {
    static const auto* key = new Key<int64_t>("launchCount", 0);
    return *key;
}

const Key<bool>& SettingsKeys::hideMenubarIcon() {
    static const auto* key = new Key<bool>("hideMenubarIcon", false);
    return *key;
}

const Key<bool>& SettingsKeys::popoverClosed() {
    // Defaults to true, so the panel counts as closed until showPopover first writes false.
    static const auto* key = new Key<bool>("popoverClosed", true);
    return *key;
}

} // namespace kelvara
