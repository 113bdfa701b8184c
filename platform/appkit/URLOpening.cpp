#include "platform/appkit/URLOpening.hpp"

#include "platform/log/SystemLog.hpp"

#include <mutex>

namespace platform::appkit {

namespace {

std::mutex& openedMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<std::string>& openedURLs() {
    static auto* urls = new std::vector<std::string>;
    return *urls;
}

} // namespace

bool URLOpener::open(const std::string& absoluteURL) {
    {
        std::lock_guard lock(openedMutex());
        openedURLs().push_back(absoluteURL);
    }
    static const log::OSLog oslog("com.noctavo.platform", "workspace");
    // No browser opens on the simulated desktop: the address shows where a user looks.
    oslog.write(log::LogType::Default, "open URL " + absoluteURL);
    return true;
}

std::vector<std::string> URLOpener::opened() {
    std::lock_guard lock(openedMutex());
    return openedURLs();
}

} // namespace platform::appkit
