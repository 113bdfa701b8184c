/*
 * An in-memory cloud key-value store. Local writes change one dictionary under a mutex.
 * changeExternally applies a batch from another machine and then posts
 * didChangeExternallyNotification with the changed keys.
 */
#include "platform/sim/SimulatedCloudStore.hpp"

#include "platform/notify/NotificationCenter.hpp"

namespace platform::sim {

SimulatedCloudStore& SimulatedCloudStore::shared() {
    static auto* store = new SimulatedCloudStore;
    return *store;
}

defaults::PlistValue::Dictionary SimulatedCloudStore::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers read it without holding the lock.
    return values_;
}

void SimulatedCloudStore::set(const std::string& key, const defaults::PlistValue& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
}

void SimulatedCloudStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

// Nothing to hand over: the store is the cloud's own copy.
bool SimulatedCloudStore::synchronize() {
    return true;
}

void SimulatedCloudStore::changeExternally(
    const std::map<std::string, std::optional<defaults::PlistValue>>& changes) {
    ChangedKeys changed;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : changes) {
            if (value) {
                values_[key] = *value;
            } else {
                values_.erase(key);
            }
            // Every key is listed in the map's sorted order, even the removal of a key that was
            // absent.
            changed.keys.push_back(key);
        }
    }
    // Posted after the lock is released, so observers that read the store on this thread do not
    // deadlock on the non-recursive mutex.
    notify::NotificationCenter::defaultCenter().post(didChangeExternallyNotification, nullptr,
                                                     changed);
}

} // namespace platform::sim
