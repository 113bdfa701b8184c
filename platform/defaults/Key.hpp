#pragma once

#include "platform/defaults/PlistCoding.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <string>

namespace platform::defaults {

// Where a key is read: the application's view of the store (its own domain, then the global
// preferences, then the registered defaults), or the ".GlobalPreferences" suite alone (the
// global preferences, then the registered defaults).
enum class Suite { Standard, GlobalPreferences };

// A typed key: its name, default value, store and suite. The default is registered in the
// registration domain on the key's first use.
template <class T>
class Key {
public:
    using Value = T;

    Key(std::string name, T defaultValue, UserDefaults* store = nullptr,
        Suite suite = Suite::Standard)
        : name_(std::move(name)), defaultValue_(std::move(defaultValue)), store_(store),
          suite_(suite) {}

    const std::string& name() const { return name_; }
    const T& defaultValue() const { return defaultValue_; }
    UserDefaults& store() const {
        UserDefaults& store = store_ ? *store_ : UserDefaults::standard();
        if (!store.isRegistered(name_)) {
            store.registerDefault(name_, PlistCoding<T>::encode(defaultValue_));
        }
        return store;
    }
    Suite suite() const { return suite_; }
    std::optional<PlistValue> read() const {
        auto& source = store();
        return suite_ == Suite::Standard ? source.object(name_) : source.objectInGlobalSuite(name_);
    }
    // A stored value of the wrong type reads as the default, and is logged.
    T decode(const std::optional<PlistValue>& value) const {
        if (value) {
            if (auto decoded = decodeStored(*value))
                return *decoded;
            reportWrongType(name_, *value);
        }
        return defaultValue_;
    }

private:
    // A collection that leaves out entries says where, and each is logged; a value that does
    // not decode at all is logged by the caller.
    std::optional<T> decodeStored(const PlistValue& value) const {
        if constexpr (requires(LeftOut * leftOut) { PlistCoding<T>::decode(value, leftOut); }) {
            LeftOut leftOut;
            auto decoded = PlistCoding<T>::decode(value, &leftOut);
            reportLeftOut(name_, leftOut);
            return decoded;
        } else {
            return PlistCoding<T>::decode(value);
        }
    }

    std::string name_;
    T defaultValue_;
    UserDefaults* store_;
    Suite suite_;
};

// One change of a typed key, as the store reports it.
template <class T>
struct KeyChange {
    T newValue;
    T oldValue;
    bool operator==(const KeyChange&) const = default;
};

namespace Defaults {

template <class T>
T get(const Key<T>& key) {
    return key.decode(key.read());
}

// False when the store refused the value (see UserDefaults::set).
template <class T>
bool set(const Key<T>& key, const T& value) {
    return key.store().set(key.name(), PlistCoding<T>::encode(value));
}

template <class T>
void reset(const Key<T>& key) {
    key.store().remove(key.name());
}

// Typed change records of the key; with `initial`, the current value first.
template <class T>
reactive::Publisher<KeyChange<T>> publisher(const Key<T>& key, bool initial = false) {
    return key.store().changes(key.name(), initial).map([key](const UserDefaults::Change& c) {
        return KeyChange<T>{key.decode(c.newValue), key.decode(c.oldValue)};
    });
}

// Runs the work with the store's notifications off for writes made on this thread.
template <class F>
void withoutPropagation(F&& work) {
    UserDefaults::standard().withoutNotifications(std::forward<F>(work));
}

} // namespace Defaults

} // namespace platform::defaults
