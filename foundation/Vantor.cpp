/*
 * Mirrors chosen keys between a user-defaults store and the cloud key-value store, in both
 * directions. The single shared instance observes external cloud changes from its construction on.
 * Class-level calls pick a direction with shouldSyncFromCloud and then run the work on the serial
 * vantorQueue_. Each write to either side is made with that key's local observation removed, and
 * the observation is restored afterwards. Local edits reach the cloud through observation sinks,
 * then localValueDidChange, then an asynchronous push on the queue. mutex_ guards the key lists,
 * the observations and the store pointer, and is never held while subscribing or cancelling.
 */
#include "foundation/Vantor.hpp"

#include "platform/cloud/UbiquitousKeyValueStore.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/reactive/TimedOperators.hpp"
#include "platform/runtime/Clock.hpp"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>

namespace kelvara {
namespace {

using platform::cloud::UbiquitousKeyValueStore;
using platform::defaults::Date;
using platform::defaults::PlistValue;
using platform::notify::NotificationCenter;

// Suffixes for trace lines, naming the direction of a synchronisation.
constexpr const char* toCloud = "TO iCloud.";
constexpr const char* fromCloud = "FROM iCloud";

UbiquitousKeyValueStore& cloud() {
    return UbiquitousKeyValueStore::shared();
}

// The real date, whatever clock the main executor runs on: other machines compare it with
// their own.
Date now() {
    // Nanoseconds become fractional seconds for Date, for example 1.5e18 ns gives 1.5e9 s.
    const auto nanos = platform::runtime::RealClock().wallNanos();
    return Date{static_cast<double>(nanos) / 1e9};
}

// Returns a copy of the entry; absence is kept distinct so callers can pass it on as a removal.
std::optional<PlistValue> valueIn(const PlistValue::Dictionary& content, const std::string& key) {
    const auto found = content.find(key);
    return found == content.end() ? std::nullopt : std::optional(found->second);
}

// A VantorSyncKey entry of any other type counts as no date at all.
std::optional<Date> syncDate(const PlistValue::Dictionary& content) {
    const auto value = valueIn(content, Vantor::VantorSyncKey);
    const auto* date = value ? value->getIf<Date>() : nullptr;
    return date ? std::optional(*date) : std::nullopt;
}

// Builds the text of trace lines recursively: an array holding true and 3 prints "(true, 3)", a
// dictionary prints "{a = 1; b = x}".
std::string describeValue(const PlistValue& value) {
    std::ostringstream text;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                text << (v ? "true" : "false");
            } else if constexpr (std::is_same_v<T, std::int64_t> ||
                                 std::is_same_v<T, std::uint64_t> || std::is_same_v<T, double> ||
                                 std::is_same_v<T, std::string>) {
                text << v;
            } else if constexpr (std::is_same_v<T, platform::defaults::Data>) {
                text << v.bytes.size() << " bytes";
            } else if constexpr (std::is_same_v<T, Date>) {
                // std::fixed stays set on the stream, so doubles printed later in the same
                // description also come out in fixed notation.
                text << "date " << std::fixed << v.secondsSince1970;
            } else if constexpr (std::is_same_v<T, PlistValue::Array>) {
                text << "(";
                for (size_t i = 0; i < v.size(); ++i) {
                    text << (i > 0 ? ", " : "") << describeValue(v[i]);
                }
                text << ")";
            } else {
                text << "{";
                bool first = true;
                for (const auto& [key, item] : v) {
                    text << (first ? "" : "; ") << key << " = " << describeValue(item);
                    first = false;
                }
                text << "}";
            }
        },
        value.storage());
    return text.str();
}

void printKey(const std::string& key, const std::optional<PlistValue>& value,
              const char* direction) {
    Vantor::printStatus("Synchronized key '" + key + "' with value '" +
                        (value ? describeValue(*value) : "nil") + "' " + direction);
}

bool contains(const std::vector<std::string>& list, const std::string& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

// Subscriptions of syncAndMonitor, kept for the life of the process.
std::vector<platform::reactive::AnyCancellable>& keptSubscriptions() {
    // The vector is never deleted, so its subscriptions are not torn down during static
    // destruction.
    static auto* subscriptions = new std::vector<platform::reactive::AnyCancellable>;
    return *subscriptions;
}

} // namespace

std::atomic<bool> Vantor::debugEnabled{false};
std::atomic<bool> Vantor::syncUbiquitousKeyValueStoreOnChange{true};

// The observer's closure captures this, which is sound only because the instance is never
// destroyed.
Vantor::Vantor() : userDefaults_(&UserDefaults::standard()) {
    externalChanges_ = NotificationCenter::defaultCenter().addObserver(
        UbiquitousKeyValueStore::didChangeExternallyNotification, nullptr,
        [this](const platform::notify::Notification& notification) {
            keysDidChangeOnCloud(notification);
        });
    cloud().synchronize();
}

Vantor& Vantor::shared() {
    static auto* instance = new Vantor;
    return *instance;
}

// Class-level operations.

void Vantor::synchronize(const std::function<void(Vantor&, bool pull)>& step) {
    auto& vantor = shared();
    // The direction is decided, and the trace lines are printed, outside the queue; only the step
    // itself runs on it.
    const bool pull = vantor.shouldSyncFromCloud();
    const char* direction = pull ? fromCloud : toCloud;
    printStatus(std::string("Started synchronization ") + direction);
    // The call waits until the step has finished, which is what makes capturing by reference safe.
    vantor.vantorQueue_.sync([&] { step(vantor, pull); });
    printStatus(std::string("Finished synchronization ") + direction);
}

void Vantor::sync() {
    synchronize([](Vantor& vantor, bool pull) {
        if (pull) {
            vantor.syncFromCloud();
        } else {
            // With no key given, every local entry is pushed.
            vantor.syncToCloud(std::nullopt, std::nullopt);
        }
    });
}

void Vantor::sync(const std::vector<std::string>& keys) {
    synchronize([&keys](Vantor& vantor, bool pull) {
        for (const auto& key : keys) {
            if (pull) {
                // A key the cloud lacks arrives as nullopt and is written locally as absent,
                // unless the local value is absent already.
                vantor.syncFromCloud(key, valueIn(cloud().dictionaryRepresentation(), key));
            } else {
                // A key absent locally becomes a removal in the cloud.
                vantor.syncToCloud(key, valueIn(vantor.localContent(), key));
            }
        }
    });
}

void Vantor::sync(const std::vector<std::string>& keys, UserDefaults& userDefaults) {
    {
        auto& vantor = shared();
        // The store is swapped before syncing, so the steps and any observers registered from now
        // on use it.
        std::lock_guard lock(vantor.mutex_);
        vantor.userDefaults_ = &userDefaults;
    }
    sync(keys);
}

void Vantor::addKeysToBeMonitored(const std::vector<std::string>& keys) {
    auto& vantor = shared();
    vantor.vantorQueue_.sync([&] {
        for (const auto& key : keys) {
            {
                // The lock is released before registerObserver, which takes the same non-recursive
                // mutex itself.
                std::lock_guard lock(vantor.mutex_);
                if (contains(vantor.monitoredKeys_, key)) {
                    continue;
                }
                vantor.monitoredKeys_.push_back(key);
            }
            vantor.registerObserver(key);
        }
    });
}

void Vantor::removeKeysFromBeingMonitored(const std::vector<std::string>& keys) {
    auto& vantor = shared();
    vantor.vantorQueue_.sync([&] {
        for (const auto& key : keys) {
            {
                std::lock_guard lock(vantor.mutex_);
                if (!contains(vantor.monitoredKeys_, key)) {
                    continue;
                }
                // std::erase removes every equal entry.
                std::erase(vantor.monitoredKeys_, key);
            }
            vantor.unregisterObserver(key);
        }
    });
}

void Vantor::syncAndMonitor(const std::vector<std::string>& keys, UserDefaults& userDefaults) {
    // The keys are captured by copy because the sink outlives this call. A burst of pull
    // notifications within 800 ms triggers a single sync, after the last one.
    keptSubscriptions().push_back(
        NotificationCenter::defaultCenter()
            .publisher(keysDidChangeOnCloudNotification)
            .debounce(std::chrono::milliseconds(800))
            .sink([keys](const platform::notify::Notification&) { sync(keys); }));
    // Syncing comes before monitoring, so the initial writes are not pushed back:
    // localValueDidChange ignores keys that are not monitored.
    sync(keys, userDefaults);
    addKeysToBeMonitored(keys);
}

void Vantor::printStatus(const std::string& status) {
    if (debugEnabled) {
        std::cout << "[Vantor] " << status << std::endl;
    }
}

void Vantor::printObservationStatus(const std::string& key, bool subscribed) {
    printStatus(subscribed ? "Subscribed '" + key + "' for observation."
                           : "Unsubscribed '" + key + "' from observation.");
}

void Vantor::postNotificationAfterSyncFromCloud() {
    NotificationCenter::defaultCenter().post(keysDidChangeOnCloudNotification);
}

// Instance steps.

bool Vantor::shouldSyncFromCloud() const {
    // For example, remote 100.0 and local 100.0 pull, remote 99 and local 100 push. With only a
    // local date, or with no date on either side, the direction is a push.
    const auto remote = syncDate(cloud().dictionaryRepresentation());
    const auto local = syncDate(localContent());
    if (remote && local) {
        return remote->secondsSince1970 >= local->secondsSince1970;
    }
    return remote.has_value();
}

void Vantor::syncToCloud(const std::optional<std::string>& key,
                         const std::optional<PlistValue>& value) {
    // The cloud date is stamped even when only one key is pushed.
    cloud().set(VantorSyncKey, now());
    if (key) {
        pushToCloud(*key, value);
        return;
    }
    for (const auto& [name, item] : localContent()) {
        pushToCloud(name, item);
    }
}

void Vantor::pushToCloud(const std::string& key, const std::optional<PlistValue>& value) {
    // registerObserver afterwards subscribes to the key even if it was never observed, so a full
    // push leaves every local key observed. Unmonitored ones are then filtered out in
    // localValueDidChange.
    unregisterObserver(key);
    if (value) {
        cloud().set(key, *value);
    } else {
        cloud().remove(key);
    }
    printKey(key, value, toCloud);
    if (syncUbiquitousKeyValueStoreOnChange) {
        cloud().synchronize();
    }
    registerObserver(key);
}

void Vantor::syncFromCloud() {
    // The cloud's own VantorSyncKey entry is among those copied below, so after the loop the local
    // date equals the cloud's rather than the current time.
    writeSyncDateLocally();
    for (const auto& [key, value] : cloud().dictionaryRepresentation()) {
        unregisterObserver(key);
        writeLocally(key, value);
        printKey(key, value, fromCloud);
        registerObserver(key);
    }
}

void Vantor::syncFromCloud(const std::string& key, const std::optional<PlistValue>& value) {
    writeSyncDateLocally();
    // An unchanged value, including absent on both sides, causes no write and no notification;
    // only the local date is refreshed.
    if (userDefaults().object(key) == value) {
        return;
    }
    unregisterObserver(key);
    writeLocally(key, value);
    printKey(key, value, fromCloud);
    // This is posted once per changed key, and keysDidChangeOnCloud posts once more. The debounce
    // in syncAndMonitor collapses these into one sync.
    postNotificationAfterSyncFromCloud();
    registerObserver(key);
}

void Vantor::registerObserver(const std::string& key) {
    // The date key is never observed, so stamping it never triggers a push.
    if (key == VantorSyncKey) {
        return;
    }
    bool needed = false;
    {
        std::lock_guard lock(mutex_);
        needed = !contains(registeredObservationKeys_, key);
        if (needed) {
            registeredObservationKeys_.push_back(key);
        }
    }
    if (needed) { // subscribed outside the lock: the store delivers changes under its own
        auto observation =
            userDefaults().changes(key, false).sink([this, key](const UserDefaults::Change&) {
                localValueDidChange(key);
            });
        std::lock_guard lock(mutex_);
        // Assigning replaces, and so cancels, any previous observation stored for the key.
        observations_[key] = std::move(observation);
    }
    printObservationStatus(key, true);
}

void Vantor::unregisterObserver(const std::string& key) {
    if (key == VantorSyncKey) {
        return;
    }
    platform::reactive::AnyCancellable observation;
    {
        std::lock_guard lock(mutex_);
        if (const auto found = std::find(registeredObservationKeys_.begin(),
                                         registeredObservationKeys_.end(), key);
            found != registeredObservationKeys_.end()) {
            registeredObservationKeys_.erase(found);
            observation = std::move(observations_[key]);
            observations_.erase(key);
        }
    }
    observation.cancel(); // outside the lock: a delivery in progress may be waiting for it
    printObservationStatus(key, false);
}

void Vantor::keysDidChangeOnCloud(const platform::notify::Notification& notification) {
    // The pointer form of any_cast yields null instead of throwing when userInfo holds another
    // type.
    const auto* changed =
        std::any_cast<UbiquitousKeyValueStore::ChangedKeys>(&notification.userInfo);
    if (notification.name != UbiquitousKeyValueStore::didChangeExternallyNotification ||
        changed == nullptr) {
        return;
    }
    const auto content = cloud().dictionaryRepresentation();
    const auto remote = syncDate(content);
    // An empty cloud, or one without a date, pulls nothing.
    if (content.empty() || !remote) {
        return;
    }
    const auto local = syncDate(localContent());
    // A local date equal to or later than the cloud's stops here, for example local 200 against
    // remote 150. This differs from shouldSyncFromCloud, where a tie pulls. With no local date the
    // pull goes ahead.
    if (local && !(local->secondsSince1970 < remote->secondsSince1970)) {
        return;
    }
    vantorQueue_.sync([&] {
        // Only keys that are both monitored and named in the change list are pulled; the
        // dictionary is read again for each key.
        for (const auto& key : monitoredKeys()) {
            if (contains(changed->keys, key)) {
                syncFromCloud(key, valueIn(cloud().dictionaryRepresentation(), key));
            }
        }
    });
    // Posted even when no monitored key matched.
    postNotificationAfterSyncFromCloud();
}

void Vantor::willEnterForeground() {
    cloud().synchronize();
}

std::vector<std::string> Vantor::monitoredKeys() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can iterate without holding the lock.
    return monitoredKeys_;
}

std::vector<std::string> Vantor::registeredObservationKeys() const {
    std::lock_guard lock(mutex_);
    return registeredObservationKeys_;
}

Vantor::UserDefaults& Vantor::userDefaults() const {
    std::lock_guard lock(mutex_);
    // Only the pointer read is guarded; the reference is used after the lock is released.
    return *userDefaults_;
}

void Vantor::localValueDidChange(const std::string& key) {
    if (!isMonitored(key)) {
        return;
    }
    // The push is deferred to the queue, so the thread delivering the change never waits for it.
    // The registration is checked again when the task runs, and a key unregistered by then is not
    // pushed.
    vantorQueue_.async([this, key] {
        if (!isRegistered(key)) {
            return;
        }
        // The local date is stamped just before the cloud's, so the cloud date is normally the
        // same or later, and the next shouldSyncFromCloud pulls.
        writeSyncDateLocally();
        syncToCloud(key, valueIn(localContent(), key));
    });
}

bool Vantor::isMonitored(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return contains(monitoredKeys_, key);
}

bool Vantor::isRegistered(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return contains(registeredObservationKeys_, key);
}

void Vantor::writeSyncDateLocally() {
    userDefaults().set(VantorSyncKey, PlistValue(now()));
}

void Vantor::writeLocally(const std::string& key, const std::optional<PlistValue>& value) {
    userDefaults().set(key, value);
}

PlistValue::Dictionary Vantor::localContent() const {
    return userDefaults().dictionaryRepresentation();
}

} // namespace kelvara
