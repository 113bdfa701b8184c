#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::appkit {

// An absolute URL: a scheme, a colon and the rest, without spaces or control characters.
struct URL {
    std::string scheme;
    std::string absoluteString;

    static std::optional<URL> parse(const std::string& text);
};

// Opens URLs with the default handler. The simulated desktop has none: each URL is recorded
// and logged, and nothing is run.
class URLOpener {
public:
    static bool open(const URL& url);
    // The URLs opened so far, oldest first.
    static std::vector<std::string> opened();
};

} // namespace platform::appkit
