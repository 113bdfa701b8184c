#pragma once

#include "platform/cloud/UbiquitousKeyValueStore.hpp"

#include <map>
#include <mutex>
#include <optional>

namespace platform::sim {

// The cloud key-value store of the simulated desktop, in memory. Tests play the other machine
// with changeExternally().
class SimulatedCloudStore : public cloud::UbiquitousKeyValueStore {
public:
    static SimulatedCloudStore& shared();

    defaults::PlistValue::Dictionary dictionaryRepresentation() const override;
    void set(const std::string& key, const defaults::PlistValue& value) override;
    void remove(const std::string& key) override;
    bool synchronize() override;

    // Another machine writes (or, with nothing, removes) these keys; the change is announced on
    // the calling thread with the changed keys' names.
    void
    changeExternally(const std::map<std::string, std::optional<defaults::PlistValue>>& changes);

private:
    mutable std::mutex mutex_;
    defaults::PlistValue::Dictionary values_;
};

} // namespace platform::sim
