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

bool LoginItems::setEnabled(bool enabled) {
    defaults::DomainFile file(file_);
    auto contents = file.load();
    if (contents.status == defaults::DomainFile::Status::Unreadable) {
        return false; // saving would replace a file that is there but could not be read
    }
    auto& values = contents.values;
    values[applicationKey()] = enabled;
    if (!file.save(values)) {
        return false;
    }
    enabled_ = enabled;
    return true;
}

} // namespace platform::appkit
