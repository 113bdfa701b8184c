/*
 * Wraps the process-wide display manager in a shared pointer whose deleter does nothing.
 */
#include "engine/DisplayManagerHandle.hpp"

namespace noctavo {

std::shared_ptr<DisplayManager> sharedDisplayManager() {
    static auto* handle =
        new std::shared_ptr<DisplayManager>(&DisplayManager::shared(), [](DisplayManager*) {});
    return *handle;
}

} // namespace noctavo
