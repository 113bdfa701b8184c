#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

namespace kelvara {

// A dictionary that many threads may read and write at once. Reads share the lock and run in
// parallel; every write, and every in-place change as one read-modify-write, holds it alone,
// so concurrent changes of one key are never lost and a thread always reads its own writes.
// No operation may be called from inside a `modify` change.
template <class Key, class Value, class Hash = std::hash<Key>>
class ThreadSafeDictionary {
public:
    using Dictionary = std::unordered_map<Key, Value, Hash>;

    explicit ThreadSafeDictionary(Dictionary dict = {}) : dictionary_(std::move(dict)) {}
    ThreadSafeDictionary(const ThreadSafeDictionary&) = delete;
    ThreadSafeDictionary& operator=(const ThreadSafeDictionary&) = delete;

    // A copy of the whole content, taken at one moment.
    Dictionary dictionary() const {
        std::shared_lock lock(mutex_);
        return dictionary_;
    }

    std::optional<Value> get(const Key& key) const {
        std::shared_lock lock(mutex_);
        const auto found = dictionary_.find(key);
        return found == dictionary_.end() ? std::nullopt : std::optional<Value>(found->second);
    }

    // Sets the key, or removes it for nothing.
    void set(const Key& key, std::optional<Value> value) {
        std::unique_lock lock(mutex_);
        if (value) {
            dictionary_.insert_or_assign(key, std::move(*value));
        } else {
            dictionary_.erase(key);
        }
    }

    // Changes the key's value in place, alone: the change sees the current value (or
    // nothing) and may set or clear it.
    void modify(const Key& key, const std::function<void(std::optional<Value>&)>& change) {
        std::unique_lock lock(mutex_);
        const auto found = dictionary_.find(key);
        std::optional<Value> value =
            found == dictionary_.end() ? std::nullopt : std::optional<Value>(found->second);
        change(value);
        if (value) {
            dictionary_.insert_or_assign(key, std::move(*value));
        } else if (found != dictionary_.end()) {
            dictionary_.erase(found);
        }
    }

    void removeValue(const Key& key) {
        std::unique_lock lock(mutex_);
        dictionary_.erase(key);
    }

    void removeAll() {
        std::unique_lock lock(mutex_);
        Dictionary().swap(dictionary_);
    }

    size_t count() const {
        std::shared_lock lock(mutex_);
        return dictionary_.size();
    }
    bool isEmpty() const { return count() == 0; }

private:
    mutable std::shared_mutex mutex_;
    Dictionary dictionary_;
};

} // namespace kelvara
