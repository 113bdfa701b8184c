#include "platform/appkit/URLOpening.hpp"

#include "platform/log/SystemLog.hpp"

#include <algorithm>
#include <cctype>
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

bool isSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

} // namespace

std::optional<URL> URL::parse(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() ||
        !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return std::nullopt;
    }
    const std::string scheme = text.substr(0, colon);
    if (!std::all_of(scheme.begin(), scheme.end(), isSchemeCharacter)) {
        return std::nullopt;
    }
    const bool clean = std::none_of(text.begin(), text.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) ||
               std::iscntrl(static_cast<unsigned char>(c));
    });
    if (!clean) {
        return std::nullopt;
    }
    std::string lowered = scheme;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    return URL{lowered, text};
}

bool URLOpener::open(const URL& url) {
    {
        std::lock_guard lock(openedMutex());
        openedURLs().push_back(url.absoluteString);
    }
    static const log::OSLog oslog("com.noctavo.platform", "workspace");
    oslog.write(log::LogType::Info, "open URL " + url.absoluteString);
    return true;
}

std::vector<std::string> URLOpener::opened() {
    std::lock_guard lock(openedMutex());
    return openedURLs();
}

} // namespace platform::appkit
