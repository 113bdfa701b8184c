#pragma once

#include "platform/runtime/Precondition.hpp"

#include <cstddef>
#include <functional>
#include <iterator>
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

    // A position in the dictionary. It stays valid only until the next write lands: a
    // stale position names another element or, when it lies beyond the content, stops the
    // process. Walk the dictionary only while no other thread writes to it.
    struct Index {
        size_t bucket = 0;
        size_t slot = 0;
        auto operator<=>(const Index&) const = default;
    };
    struct Element {
        Key key;
        Value value;
        bool operator==(const Element&) const = default;
    };
    class Iterator;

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

    // The collection interface: each of these reads the content at one moment.
    Index startIndex() const {
        std::shared_lock lock(mutex_);
        return firstFrom(0);
    }
    Index endIndex() const {
        std::shared_lock lock(mutex_);
        return {dictionary_.bucket_count(), 0};
    }
    Index indexAfter(Index position) const {
        std::shared_lock lock(mutex_);
        requireElementAt(position);
        if (position.slot + 1 < dictionary_.bucket_size(position.bucket)) {
            return {position.bucket, position.slot + 1};
        }
        return firstFrom(position.bucket + 1);
    }
    Element element(Index position) const {
        std::shared_lock lock(mutex_);
        requireElementAt(position);
        const auto found = std::next(dictionary_.begin(position.bucket),
                                     static_cast<std::ptrdiff_t>(position.slot));
        return {found->first, found->second};
    }
    Iterator begin() const { return Iterator(this, startIndex()); }
    Iterator end() const { return Iterator(this, endIndex()); }

private:
    // The first filled position from the bucket on, or the end; with the lock held.
    Index firstFrom(size_t bucket) const {
        while (bucket < dictionary_.bucket_count() && dictionary_.bucket_size(bucket) == 0) {
            ++bucket;
        }
        return {bucket, 0};
    }
    void requireElementAt(Index position) const {
        platform::precondition(position.bucket < dictionary_.bucket_count() &&
                                   position.slot < dictionary_.bucket_size(position.bucket),
                               "the dictionary holds no element at this position");
    }

    mutable std::shared_mutex mutex_;
    Dictionary dictionary_;
};

// Walks the positions from start to end, reading each element as a (key, value) copy.
template <class Key, class Value, class Hash>
class ThreadSafeDictionary<Key, Value, Hash>::Iterator {
public:
    using difference_type = std::ptrdiff_t;
    using value_type = Element;

    Iterator() = default;
    Iterator(const ThreadSafeDictionary* dictionary, Index position)
        : dictionary_(dictionary), position_(position) {}

    Element operator*() const { return dictionary_->element(position_); }
    Iterator& operator++() {
        position_ = dictionary_->indexAfter(position_);
        return *this;
    }
    Iterator operator++(int) {
        Iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const Iterator& other) const { return position_ == other.position_; }

private:
    const ThreadSafeDictionary* dictionary_ = nullptr;
    Index position_;
};

} // namespace kelvara
