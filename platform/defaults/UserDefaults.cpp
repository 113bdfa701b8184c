#include "platform/defaults/UserDefaults.hpp"

#include <cstdlib>

namespace platform::defaults {

UserDefaults& UserDefaults::standard() {
    static auto* store = new UserDefaults("com.noctavo.app", configurationFolder());
    return *store;
}

std::filesystem::path UserDefaults::configurationFolder() {
    if (const char* folder = std::getenv("NOCTAVO_CONFIG_DIR"); folder && *folder) {
        return folder;
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        return std::filesystem::path(config) / "noctavo";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".config" / "noctavo";
}

UserDefaults::UserDefaults(std::string applicationDomain, std::filesystem::path folder)
    : application_{DomainFile(folder / (applicationDomain + ".json")), {}},
      global_{DomainFile(folder / (std::string(kGlobalDomain) + ".json")), {}} {
    application_.values = application_.file.load();
    global_.values = global_.file.load();
}

int& UserDefaults::suppressionDepth() {
    thread_local int depth = 0;
    return depth;
}

void UserDefaults::registerDefault(const std::string& key, PlistValue value) {
    std::lock_guard lock(mutex_);
    registration_[key] = std::move(value);
}

bool UserDefaults::isRegistered(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return registration_.contains(key);
}

std::optional<PlistValue> UserDefaults::lookup(const std::string& key) const {
    for (const auto* values : {&application_.values, &global_.values, &registration_}) {
        if (auto found = values->find(key); found != values->end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

std::optional<PlistValue> UserDefaults::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return lookup(key);
}

std::optional<PlistValue> UserDefaults::object(Domain domain, const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto& values = domain == Domain::Application ? application_.values : global_.values;
    auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional(found->second);
}

std::optional<PlistValue> UserDefaults::objectInGlobalSuite(const std::string& key) const {
    std::lock_guard lock(mutex_);
    for (const auto* values : {&global_.values, &registration_}) {
        if (auto found = values->find(key); found != values->end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

void UserDefaults::set(const std::string& key, std::optional<PlistValue> value) {
    write(application_, key, std::move(value), suppressionDepth() == 0);
}

void UserDefaults::setFromAnotherProcess(Domain domain, const std::string& key,
                                         std::optional<PlistValue> value) {
    write(domain == Domain::Application ? application_ : global_, key, std::move(value), true);
}

void UserDefaults::write(DomainState& domain, const std::string& key,
                         std::optional<PlistValue> value, bool notify) {
    Change change{key, std::nullopt, std::nullopt};
    reactive::SubscriberList<Change> subscribers;
    {
        std::lock_guard lock(mutex_);
        change.oldValue = lookup(key);
        auto stored = domain.values.find(key);
        const bool unchanged = value ? stored != domain.values.end() && stored->second == *value
                                     : stored == domain.values.end();
        if (unchanged) {
            return; // nothing to write, nothing to announce
        }
        if (value) {
            domain.values[key] = std::move(*value);
        } else {
            domain.values.erase(key);
        }
        domain.file.save(domain.values);
        change.newValue = lookup(key);
        if (!notify || change.newValue == change.oldValue) {
            return;
        }
        subscribers = subscribersOf(key);
    }
    subscribers.send(change);
}

reactive::SubscriberList<UserDefaults::Change> UserDefaults::subscribersOf(const std::string& key) {
    return subscribers_[key]; // shares the list's state
}

reactive::Publisher<UserDefaults::Change> UserDefaults::changes(const std::string& key,
                                                                bool initial) {
    return reactive::Publisher<Change>(
        [this, key, initial](reactive::Publisher<Change>::Sink sink) {
            reactive::SubscriberList<Change> subscribers;
            std::optional<PlistValue> current;
            {
                std::lock_guard lock(mutex_);
                subscribers = subscribersOf(key);
                current = lookup(key);
            }
            if (initial) {
                sink(Change{key, current, current});
            }
            return subscribers.add(std::move(sink));
        });
}

} // namespace platform::defaults
