#include "platform/appkit/LoginItems.hpp"

#include "platform/defaults/DomainFile.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/runtime/Bundle.hpp"

namespace platform::appkit {

namespace {
constexpr const char* kFileName = "login-items.plist";

std::string applicationKey() {
    return runtime::mainBundleIdentifier().value_or("application");
}
} // namespace

LoginItems& LoginItems::shared() {
    static auto* items = new LoginItems;
    return *items;
}

LoginItems::LoginItems() : file_(defaults::UserDefaults::configurationFolder() / kFileName) {
    const auto values = defaults::DomainFile(file_).load().values;
    auto it = values.find(applicationKey());
    enabled_ = it != values.end() && it->second == defaults::PlistValue(true);
}

// Written over what the file holds then, so that other applications' items stay; a file that
// is there but cannot be read is not saved over.
bool LoginItems::setEnabled(bool enabled) {
    defaults::DomainPatch patch;
    patch.setKey(applicationKey(), enabled);
    // Of a file gone bad, this application's item is all it holds to write in its place.
    const auto held = [&] { return defaults::PlistValue::Dictionary{{applicationKey(), enabled}}; };
    if (!defaults::DomainFile(file_).save(patch, held)) {
        return false;
    }
    enabled_ = enabled;
    return true;
}

} // namespace platform::appkit
