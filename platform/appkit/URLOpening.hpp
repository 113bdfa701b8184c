#pragma once

#include <string>
#include <vector>

namespace platform::appkit {

// Opens URLs with the default handler. The simulated desktop has none: each URL is recorded
// and logged, and nothing is run. Callers hand over the text of a URL they have parsed.
class URLOpener {
public:
    static bool open(const std::string& absoluteURL);
    // The URLs opened so far, oldest first.
    static std::vector<std::string> opened();
};

} // namespace platform::appkit
