#include "engine/WindowControllerStore.hpp"

#include <map>

namespace noctavo {

namespace {

std::map<std::string, WindowControllerPtr>& store() {
    static auto* controllers = new std::map<std::string, WindowControllerPtr>();
    return *controllers;
}

std::string key(platform::displays::DisplayID id, const char* kind) {
    return std::string(kind) + "-" + std::to_string(id);
}

} // namespace

WindowControllerPtr windowController(platform::displays::DisplayID id, const char* kind) {
    auto found = store().find(key(id, kind));
    return found == store().end() ? nullptr : found->second;
}

void setWindowController(platform::displays::DisplayID id, const char* kind,
                         WindowControllerPtr controller) {
    if (controller) {
        store()[key(id, kind)] = std::move(controller);
    } else {
        store().erase(key(id, kind));
    }
}

void closeWindowController(platform::displays::DisplayID id, const char* kind) {
    if (auto controller = windowController(id, kind)) {
        controller->close();
    }
    setWindowController(id, kind, nullptr);
}

} // namespace noctavo
