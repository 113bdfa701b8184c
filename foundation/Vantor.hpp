#pragma once

#include "platform/defaults/UserDefaults.hpp"
#include "platform/notify/Notification.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/runtime/DispatchQueue.hpp"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

// Keeps chosen keys of a user-defaults store in step with the user's cloud key-value store.
// Each side keeps the date of its last synchronisation under "VantorSyncKey"; a
// synchronisation copies key by key in the direction the two dates decide (the later wins, a
// tie goes to the cloud). Local changes of monitored keys are pushed as they happen; changes
// from other machines are pulled when the cloud's date is later. The class-level operations
// act on the shared instance and wait for its serial queue: never call them from work that
// already runs on that queue.
//
// The dates it writes come from the real wall clock, whatever clock the main executor runs on
// (in the program, the console script's own): other machines compare them with theirs. The
// wait of `syncAndMonitor` is a timer of the main run loop and follows the executor's clock.
class Vantor {
public:
    using PlistValue = platform::defaults::PlistValue;
    using UserDefaults = platform::defaults::UserDefaults;

    static constexpr const char* VantorSyncKey = "VantorSyncKey";
    static constexpr const char* keysDidChangeOnCloudNotification =
        "VantorKeysDidChangeOnCloudNotification";

    static Vantor& shared();

    // Tracing ("[Vantor] ..." lines on standard output) and a cloud synchronize after each
    // push; set them before synchronising starts.
    static std::atomic<bool> debugEnabled;
    static std::atomic<bool> syncUbiquitousKeyValueStoreOnChange;

    // Full synchronisation.
    static void sync();
    // Keyed synchronisation; an empty list copies nothing.
    static void sync(const std::vector<std::string>& keys);
    static void sync(const std::vector<std::string>& keys, UserDefaults& userDefaults);
    static void addKeysToBeMonitored(const std::vector<std::string>& keys);
    static void removeKeysFromBeingMonitored(const std::vector<std::string>& keys);
    // Syncs and monitors the keys in the given store, and syncs them again 800 ms (main run
    // loop) after the last pull from the cloud.
    static void syncAndMonitor(const std::vector<std::string>& keys, UserDefaults& userDefaults);
    static void printStatus(const std::string& status);
    static void printObservationStatus(const std::string& key, bool subscribed);
    static void postNotificationAfterSyncFromCloud();

    // The instance's steps; they take no lock of the queue (callers run them on it).
    void syncToCloud(const std::optional<std::string>& key, const std::optional<PlistValue>& value);
    void syncFromCloud();
    void syncFromCloud(const std::string& key, const std::optional<PlistValue>& value);
    void registerObserver(const std::string& key);
    void unregisterObserver(const std::string& key);
    void keysDidChangeOnCloud(const platform::notify::Notification& notification);
    void willEnterForeground();
    bool shouldSyncFromCloud() const;

    std::vector<std::string> monitoredKeys() const;
    std::vector<std::string> registeredObservationKeys() const;
    UserDefaults& userDefaults() const;

private:
    Vantor();

    // One synchronisation on the queue, between its start and finish lines; the step hears
    // the direction (true: from the cloud).
    static void synchronize(const std::function<void(Vantor&, bool pull)>& step);
    // Copies one key's local value (none: removes it) to the cloud, unobserved meanwhile.
    void pushToCloud(const std::string& key, const std::optional<PlistValue>& value);
    void localValueDidChange(const std::string& key);
    bool isMonitored(const std::string& key) const;
    bool isRegistered(const std::string& key) const;
    void writeSyncDateLocally();
    void writeLocally(const std::string& key, const std::optional<PlistValue>& value);
    PlistValue::Dictionary localContent() const;

    mutable std::mutex mutex_; // the lists and the store pointer, read from writers' threads
    std::vector<std::string> monitoredKeys_;
    std::vector<std::string> registeredObservationKeys_;
    std::map<std::string, platform::reactive::AnyCancellable> observations_;
    UserDefaults* userDefaults_;
    platform::runtime::DispatchQueue vantorQueue_{"com.vantor.queue", 1};
    platform::reactive::AnyCancellable externalChanges_;
};

} // namespace kelvara
