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
    const auto values = defaults::DomainFile(file_).load();
    auto it = values.find(applicationKey());
    enabled_ = it != values.end() && it->second == defaults::PlistValue(true);
}

bool LoginItems::setEnabled(bool enabled) {
    defaults::DomainFile file(file_);
    auto values = file.load();
    values[applicationKey()] = enabled;
    if (!file.save(values)) {
        return false;
    }
    enabled_ = enabled;
    return true;
}

} // namespace platform::appkit
