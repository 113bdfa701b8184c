/*
 * Reads the environment variable once, on first call, and caches the result in a function-local
 * static.
 */
#include "foundation/Preview.hpp"

#include <cstdlib>
#include <string_view>

namespace kelvara {

bool isPreview() {
    static const bool preview = [] {
        const char* value = std::getenv("XCODE_RUNNING_FOR_PREVIEWS");
        return value != nullptr && std::string_view(value) == "1";
    }();
    return preview;
}

} // namespace kelvara
