#include "engine/WindowControllerStore.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <string_view>

namespace noctavo {

namespace {

// Looked up by a key built on the stack: every brightness change finds its display's windows.
using Store = std::map<std::string, WindowControllerPtr, std::less<>>;

Store& store() {
    static auto* controllers = new Store();
    return *controllers;
}

// "kind-ID", in a buffer long enough for any kind named here and any 32-bit ID.
class Key {
public:
    Key(platform::displays::DisplayID id, const char* kind) {
        const size_t length = std::min(std::strlen(kind), sizeof text_ - 12);
        std::memcpy(text_, kind, length);
        text_[length] = '-';
        end_ = std::to_chars(text_ + length + 1, text_ + sizeof text_, id).ptr;
    }
    std::string_view view() const { return {text_, static_cast<size_t>(end_ - text_)}; }

private:
    char text_[32];
    char* end_;
};

} // namespace

WindowControllerPtr windowController(platform::displays::DisplayID id, const char* kind) {
    auto found = store().find(Key(id, kind).view());
    return found == store().end() ? nullptr : found->second;
}

void setWindowController(platform::displays::DisplayID id, const char* kind,
                         WindowControllerPtr controller) {
    std::string key(Key(id, kind).view());
    if (controller) {
        store()[std::move(key)] = std::move(controller);
    } else {
        store().erase(key);
    }
}

void closeWindowController(platform::displays::DisplayID id, const char* kind) {
    if (auto controller = windowController(id, kind)) {
        controller->close();
        // Gone from the store, the window is no longer found: a window kept to be shown again
        // holds its controller, and the two would outlive the display.
        controller->setWindow(nullptr);
    }
    setWindowController(id, kind, nullptr);
}

} // namespace noctavo
