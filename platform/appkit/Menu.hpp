#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::appkit {

struct Menu;

// One entry of a menu: a title, a key equivalent with its modifier bits, an action, and an
// optional submenu. An item without an action function sends its selector (such as
// "copy:") up the responder chain (ResponderChain.hpp).
struct MenuItem {
    std::string title;
    std::string keyEquivalent;
    uint64_t keyEquivalentModifierMask = 0;
    std::function<void()> action;
    std::string selector;
    std::shared_ptr<Menu> submenu;
    int tag = 0;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

using MenuPtr = std::shared_ptr<Menu>;

} // namespace platform::appkit
