#pragma once

#include <any>
#include <string>

namespace platform::notify {

// One posted notification: its name, the object it concerns (compared by identity, may be
// null) and optional extra information.
struct Notification {
    std::string name;
    const void* object = nullptr;
    std::any userInfo;
};

} // namespace platform::notify
