/*
 * Snapshots and restores the settings store's application and global values key by key.
 * storedSettings takes the snapshot, restoreSettings writes back only the keys that differ, and
 * SettingsScope takes a snapshot when built and restores it in restore() and again in its
 * destructor, then lets the main executor run until idle.
 */
#include "tests/support/SettingsScope.hpp"

#include "platform/defaults/UserDefaults.hpp"
#include "platform/runtime/ExecutorDriver.hpp"

#include <chrono>

namespace testsupport {

using platform::defaults::UserDefaults;

StoredSettings storedSettings() {
    auto& store = UserDefaults::standard();
    StoredSettings stored;
    // A key is kept only when at least one of the two lasting domains holds a value for it.
    for (const auto& [key, value] : store.dictionaryRepresentation()) {
        auto application = store.object(UserDefaults::Domain::Application, key);
        auto global = store.object(UserDefaults::Domain::Global, key);
        if (application || global) {
            stored.emplace(key, std::pair{std::move(application), std::move(global)});
        }
    }
    return stored;
}

bool restoreSettings(const StoredSettings& found) {
    auto& store = UserDefaults::standard();
    bool wrote = false;
    auto restore = [&](const std::string& key, const StoredSettings::mapped_type& values) {
        store.setFromAnotherProcess(UserDefaults::Domain::Application, key, values.first);
        store.setFromAnotherProcess(UserDefaults::Domain::Global, key, values.second);
        wrote = true;
    };
    // First pass: a key present now but absent from the snapshot is cleared in both domains by the
    // empty pair, and a changed key gets its old pair back.
    for (const auto& [key, values] : storedSettings()) {
        const auto old = found.find(key);
        if (old == found.end()) {
            restore(key, {});
        } else if (old->second != values) {
            restore(key, old->second);
        }
    }
    // Second pass: snapshot keys that no longer appear in storedSettings, because both domains
    // lost them, are written back too.
    for (const auto& [key, values] : found) {
        if (store.object(UserDefaults::Domain::Application, key) != values.first ||
            store.object(UserDefaults::Domain::Global, key) != values.second) {
            restore(key, values);
        }
    }
    return wrote;
}

SettingsScope::~SettingsScope() {
    restore();
}

void SettingsScope::restore() const {
    auto& driver = platform::runtime::ExecutorDriver::shared();
    // The clock moves on only after a write, so the subscribers' delayed reactions happen before
    // the idle drain.
    if (restoreSettings(found_)) {
        driver.advance(std::chrono::seconds(1));
    }
    driver.runUntilIdle();
}

} // namespace testsupport
