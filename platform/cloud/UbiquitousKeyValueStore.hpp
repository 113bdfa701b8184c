#pragma once

#include "platform/defaults/PlistValue.hpp"

#include <string>
#include <vector>

namespace platform::cloud {

// The user's key-value store shared between their machines, a seam: the simulated desktop
// answers it. A change made on another machine is announced on the default notification
// centre under `didChangeExternallyNotification`, its user information a
// `ChangedKeys` (the changed keys' names). Any thread.
class UbiquitousKeyValueStore {
public:
    static constexpr const char* didChangeExternallyNotification =
        "NSUbiquitousKeyValueStoreDidChangeExternallyNotification";

    struct ChangedKeys {
        std::vector<std::string> keys;
    };

    virtual ~UbiquitousKeyValueStore() = default;
    virtual defaults::PlistValue::Dictionary dictionaryRepresentation() const = 0;
    virtual void set(const std::string& key, const defaults::PlistValue& value) = 0;
    virtual void remove(const std::string& key) = 0;
    virtual bool synchronize() = 0;

    // The installed store; using it before one is installed stops the process.
    static UbiquitousKeyValueStore& shared();
    static void install(UbiquitousKeyValueStore& store);
};

} // namespace platform::cloud
