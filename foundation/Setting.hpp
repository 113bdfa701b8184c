#pragma once

#include "platform/defaults/Key.hpp"
#include "platform/reactive/Cancellable.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace kelvara {

// A cached copy of one settings key. Reading never touches the store; changes made to the
// key elsewhere arrive debounced by 10 ms on the main run loop; writes go through to the
// store without notifying any subscriber of the key in this process (this cell, other cells
// of the key and the key's change publishers included).
template <class T>
class Setting {
public:
    using Key = platform::defaults::Key<T>;

    explicit Setting(Key key)
        : storage_(std::make_shared<Storage>(platform::defaults::Defaults::get(key))),
          key_(std::move(key)) {
        using namespace std::chrono_literals;
        std::weak_ptr<Storage> weakStorage = storage_;
        auto first = std::make_shared<bool>(true);
        observer_ = platform::defaults::Defaults::publisher(key_, /*initial=*/true)
                        .map([first](const platform::defaults::KeyChange<T>& change) {
                            return Record{change, std::exchange(*first, false)};
                        })
                        .debounce(10ms)
                        .sink([weakStorage, key = key_](const Record& record) {
                            auto storage = weakStorage.lock();
                            // The initial record only repeats what the cell read at creation
                            // (unless a write came between the two): a write made since then
                            // must not be overwritten by it, and otherwise it changes nothing
                            // but the old value, which becomes the value itself.
                            if (!storage || (record.initial && storage->written)) {
                                return;
                            }
                            if (record.initial && record.change.newValue == storage->value) {
                                storage->oldValueIsValue = true;
                                return;
                            }
                            storage->value = record.change.newValue;
                            storage->oldValue = record.change.oldValue;
                            storage->oldValueIsValue = false;
                            ++storage->changes;
                            adoptTheStoreIfItAgrees(*storage, key);
                        });
        adoptTheStoreIfItAgrees(*storage_, key_);
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    const T& wrappedValue() const { return storage_->value; }
    std::optional<T> oldValue() const {
        return storage_->oldValueIsValue ? std::optional<T>(storage_->value) : storage_->oldValue;
    }
    const Key& key() const { return key_; }
    // How many times the value changed, by a write here or one taken from elsewhere: what is
    // derived from the value is current while this count stays where it was.
    uint64_t changeCount() const { return storage_->changes; }

    // A value the store cannot keep (text that is not UTF-8, a number that is not finite) is
    // refused before anything changes: the cell and the store keep what they held.
    bool setWrappedValue(T value) {
        auto& store = key_.store();
        auto encoded = platform::defaults::PlistCoding<T>::encode(value);
        if (!store.accepts(key_.name(), encoded)) {
            return false;
        }
        storage_->oldValue = storage_->value;
        storage_->oldValueIsValue = false;
        storage_->value = std::move(value);
        storage_->written = true;
        store.withoutNotifications([&] { store.set(key_.name(), std::move(encoded)); });
        storage_->storeWrites = store.writeCount(key_.name());
        ++storage_->changes;
        return true;
    }

    // Sets (or, with none, removes) one entry of a dictionary cell and writes that entry alone,
    // so the change costs the same however many entries the dictionary holds: nothing is copied,
    // encoded or checked whole. The dictionary's coding encodes the entry (`encodeEntry`; none
    // leaves it out of the store, as encoding the whole would). While the store may hold other
    // than what this cell holds (another writer's value since, or entries the cell's reading
    // left out), the whole value is written instead, so the two agree again. An entry's write
    // keeps no old value: oldValue() is then none. False when refused, as setWrappedValue.
    template <class Dictionary = T>
    bool setEntry(const typename Dictionary::key_type& name,
                  std::optional<typename Dictionary::mapped_type> entry) {
        if (storage_->storeWrites && writeEntry(name, entry)) {
            return true;
        }
        T value = storage_->value;
        if (entry) {
            value.insert_or_assign(name, std::move(*entry));
        } else {
            value.erase(name);
        }
        return setWrappedValue(std::move(value));
    }

    // Changes a copy in place and writes it through, also when the change throws.
    template <class Change>
    void modify(Change&& change) {
        T temporary = storage_->value;
        struct WriteBack {
            Setting& cell;
            T& value;
            ~WriteBack() { cell.setWrappedValue(std::move(value)); }
        } writeBack{*this, temporary};
        change(temporary);
    }

private:
    struct Storage {
        explicit Storage(T v) : value(std::move(v)) {}
        T value;
        std::optional<T> oldValue;
        // The old value is the value itself (the first delivery only repeated the reading):
        // kept so, not as a copy, which a large dictionary's first entry write would then have
        // to free.
        bool oldValueIsValue = false;
        bool written = false;
        // The store's write count of the key after this cell's last write, while the store is
        // known to hold what this cell holds.
        std::optional<uint64_t> storeWrites;
        uint64_t changes = 0;
    };

    // A dictionary cell that takes a value from the store (at start, or from another writer)
    // and finds the store holding just what writing that value would leave there takes the
    // store's write count as that of its own last write, so its first entry write costs no
    // more than the next ones. Otherwise its next write is a whole one.
    static void adoptTheStoreIfItAgrees(Storage& storage, const Key& key) {
        if constexpr (requires { typename T::mapped_type; }) {
            auto& store = key.store();
            const uint64_t count = store.writeCount(key.name());
            const bool agrees =
                key.read() == platform::defaults::PlistCoding<T>::encode(storage.value) &&
                store.writeCount(key.name()) == count;
            storage.storeWrites = agrees ? std::optional(count) : std::nullopt;
        }
    }

    template <class Dictionary = T>
    bool writeEntry(const typename Dictionary::key_type& name,
                    const std::optional<typename Dictionary::mapped_type>& entry) {
        auto& store = key_.store();
        std::optional<platform::defaults::PlistValue> encoded;
        if (entry) {
            encoded = platform::defaults::PlistCoding<T>::encodeEntry(name, *entry);
        }
        std::optional<uint64_t> count;
        store.withoutNotifications([&] {
            count = store.setEntry(key_.name(), *storage_->storeWrites, name, std::move(encoded));
        });
        if (!count) {
            return false;
        }
        if (entry) {
            storage_->value.insert_or_assign(name, *entry);
        } else {
            storage_->value.erase(name);
        }
        storage_->oldValue.reset();
        storage_->oldValueIsValue = false;
        storage_->storeWrites = count;
        ++storage_->changes;
        return true;
    }
    struct Record {
        platform::defaults::KeyChange<T> change;
        bool initial;
    };

    platform::reactive::AnyCancellable observer_;
    std::shared_ptr<Storage> storage_;
    Key key_;
};

} // namespace kelvara
