#pragma once

#include "foundation/Describe.hpp"
#include "foundation/TypeName.hpp"

#include <cstddef>
#include <functional>
#include <iostream>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvara {

// A box around a value that may be absent: absent while the value is being computed or after
// its computation failed. Every read and write of the value holds the box's lock.
template <class Value>
class ValRef {
public:
    explicit ValRef(std::optional<Value> val = std::nullopt) : val_(std::move(val)) {}

    std::optional<Value> val() const {
        std::lock_guard guard(lock_);
        return val_;
    }
    void setVal(std::optional<Value> val) {
        std::lock_guard guard(lock_);
        val_ = std::move(val);
    }
    std::recursive_mutex& lock() const { return lock_; }
    template <class Block>
    decltype(auto) withLock(bool locked, Block&& block) const {
        if (!locked) {
            return block();
        }
        std::lock_guard guard(lock_);
        return block();
    }

private:
    mutable std::recursive_mutex lock_;
    std::optional<Value> val_;
};

// A thread-safe cache that keeps entries until it must let them go. It evicts the oldest
// stored entries once it holds more than `countLimit` (0: no limit). Values travel in shared
// boxes, so a caller that holds a box keeps its value even after an eviction.
template <class Key, class Value, class Hash = std::hash<Key>>
class Cache {
public:
    using Box = std::shared_ptr<ValRef<Value>>;

    // Told about every box just before it leaves the cache: evicted over the count limit,
    // replaced, removed or cleared. Called after the cache's own lock is released, so it may
    // use the cache.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void willEvict(const Cache& cache, const Box& box) = 0;
    };
    // Prints "evicting", the box's value, "from" and the cache's type for each eviction.
    class LoggingDelegate;

    explicit Cache(std::string name, std::optional<size_t> countLimit = std::nullopt)
        : name_(std::move(name)), countLimit_(countLimit.value_or(0)) {}
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    const std::string& name() const { return name_; }
    size_t countLimit() const;
    void setCountLimit(size_t limit);
    // Kept for callers that size the cache by cost; entries are stored without a cost.
    size_t totalCostLimit() const;
    void setTotalCostLimit(size_t limit);

    // The stored value, or nothing when there is no box or the box is empty.
    std::optional<Value> get(const Key& key) const;
    // Stores a new box with the value (replacing any box), or removes the key for nothing.
    void set(const Key& key, std::optional<Value> value);
    // Reads, changes and writes back.
    template <class Change>
    void modify(const Key& key, Change&& change);

    // The stored value, or the result of `create` stored under the key. With `lock` set, a
    // caller that finds another caller computing the same key waits for it and returns the
    // value it stored, computing only if the entry is still empty (the first one failed).
    // A failure of `create` (an exception) passes through and leaves the entry empty.
    template <class Create>
    Value fetch(const Key& key, bool lock, Create&& create);

    void clear();
    // No cache has a delegate until one is set; the cache keeps it alive.
    void setDelegate(std::shared_ptr<Delegate> delegate);
    // "Cache<Key, Value>" with the readable names of the two types.
    static std::string typeDescription();

    // Runs the block, holding the cache's own lock while it runs when `locked` is set.
    template <class Block>
    decltype(auto) withLock(bool locked, Block&& block);
    std::recursive_mutex& lock() { return lock_; }

private:
    using Leaving = std::vector<Box>;

    Box find(const Key& key) const;
    // The box under the key, after storing `fresh` there when the key had none.
    Box findOrInsert(const Key& key, Box fresh);
    // These three run with mutex_ held and collect the boxes that leave the cache.
    void store(const Key& key, Box box, Leaving& leaving);
    void remove(const Key& key, Leaving& leaving);
    void evictOverLimit(Leaving& leaving);
    // Tells the delegate, without mutex_ held.
    void evicted(const Leaving& leaving);

    struct Entry {
        Box box;
        typename std::list<Key>::iterator age;
    };

    const std::string name_;
    mutable std::mutex mutex_;
    std::unordered_map<Key, Entry, Hash> entries_;
    std::list<Key> order_; // oldest first
    size_t countLimit_;
    size_t totalCostLimit_ = 0;
    std::shared_ptr<Delegate> delegate_;
    std::recursive_mutex lock_;
};

template <class Key, class Value, class Hash>
class Cache<Key, Value, Hash>::LoggingDelegate : public Cache<Key, Value, Hash>::Delegate {
public:
    void willEvict(const Cache&, const Box& box) override {
        std::cout << "evicting " << describe(box->val()) << " from " << Cache::typeDescription()
                  << std::endl;
    }
};

template <class Key, class Value, class Hash>
size_t Cache<Key, Value, Hash>::countLimit() const {
    std::lock_guard guard(mutex_);
    return countLimit_;
}

template <class Key, class Value, class Hash>
void Cache<Key, Value, Hash>::setCountLimit(size_t limit) {
    Leaving leaving;
    {
        std::lock_guard guard(mutex_);
        countLimit_ = limit;
        evictOverLimit(leaving);
    }
    evicted(leaving);
}

template <class Key, class Value, class Hash>
size_t Cache<Key, Value, Hash>::totalCostLimit() const {
    std::lock_guard guard(mutex_);
    return totalCostLimit_;
}

template <class Key, class Value, class Hash>
void Cache<Key, Value, Hash>::setTotalCostLimit(size_t limit) {
    std::lock_guard guard(mutex_);
    totalCostLimit_ = limit;
}

template <class Key, class Value, class Hash>
typename Cache<Key, Value, Hash>::Box Cache<Key, Value, Hash>::find(const Key& key) const {
    std::lock_guard guard(mutex_);
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second.box;
}

template <class Key, class Value, class Hash>
typename Cache<Key, Value, Hash>::Box Cache<Key, Value, Hash>::findOrInsert(const Key& key,
                                                                            Box fresh) {
    Leaving leaving;
    {
        std::lock_guard guard(mutex_);
        if (const auto found = entries_.find(key); found != entries_.end()) {
            return found->second.box;
        }
        store(key, fresh, leaving);
    }
    evicted(leaving);
    return fresh;
}

template <class Key, class Value, class Hash>
void Cache<Key, Value, Hash>::store(const Key& key, Box box, Leaving& leaving) {
    remove(key, leaving);
    order_.push_back(key);
    entries_.emplace(key, Entry{std::move(box), std::prev(order_.end())});
    evictOverLimit(leaving);
}

template <class Key, class Value, class Hash>
void Cache<Key, Value, Hash>::remove(const Key& key, Leaving& leaving) {
    if (const auto found = entries_.find(key); found != entries_.end()) {
        leaving.push_back(std::move(found->second.box));
        order_.erase(found->second.age);
        entries_.erase(found);
    }
}

template <class Key, class Value, class Hash>
void Cache<Key, Value, Hash>::evictOverLimit(Leaving& leaving) {
    while (countLimit_ > 0 && entries_.size() > countLimit_) {
        const Key oldest = order_.front();
        remove(oldest, leaving);
    }
}

template <class Key, class Value, class Hash>
void Cache<Key, Value, Hash>::evicted(const Leaving& leaving) {
    if (leaving.empty()) {
        return;
    }
    std::shared_ptr<Delegate> delegate;
    {
        std::lock_guard guard(mutex_);
        delegate = delegate_;
    }
    if (delegate) {
        for (const auto& box : leaving) {
            delegate->willEvict(*this, box);
        }
    }
}

template <class Key, class Value, class Hash>
void Cache<Key, Value, Hash>::setDelegate(std::shared_ptr<Delegate> delegate) {
    std::lock_guard guard(mutex_);
    delegate_ = std::move(delegate);
}

template <class Key, class Value, class Hash>
std::string Cache<Key, Value, Hash>::typeDescription() {
    return "Cache<" + typeName(typeid(Key)) + ", " + typeName(typeid(Value)) + ">";
}

template <class Key, class Value, class Hash>
std::optional<Value> Cache<Key, Value, Hash>::get(const Key& key) const {
    const auto box = find(key);
    return box ? box->val() : std::nullopt;
}

template <class Key, class Value, class Hash>
void Cache<Key, Value, Hash>::set(const Key& key, std::optional<Value> value) {
    Leaving leaving;
    {
        std::lock_guard guard(mutex_);
        if (value) {
            store(key, std::make_shared<ValRef<Value>>(std::move(value)), leaving);
        } else {
            remove(key, leaving);
        }
    }
    evicted(leaving);
}

template <class Key, class Value, class Hash>
template <class Change>
void Cache<Key, Value, Hash>::modify(const Key& key, Change&& change) {
    auto value = get(key);
    change(value);
    set(key, std::move(value));
}

template <class Key, class Value, class Hash>
template <class Create>
Value Cache<Key, Value, Hash>::fetch(const Key& key, bool lock, Create&& create) {
    if (const auto box = find(key)) {
        if (auto value = box->val()) {
            return *value;
        }
    }
    const auto box = findOrInsert(key, std::make_shared<ValRef<Value>>());
    if (lock) {
        std::lock_guard guard(box->lock());
        if (auto value = box->val()) {
            return *value;
        }
        Value value = create();
        box->setVal(value);
        return value;
    }
    if (auto value = box->val()) {
        return *value;
    }
    Value value = create();
    set(key, value);
    return value;
}

template <class Key, class Value, class Hash>
void Cache<Key, Value, Hash>::clear() {
    Leaving leaving;
    {
        std::lock_guard guard(mutex_);
        for (auto& [key, entry] : entries_) {
            leaving.push_back(std::move(entry.box));
        }
        entries_.clear();
        order_.clear();
    }
    evicted(leaving);
}

template <class Key, class Value, class Hash>
template <class Block>
decltype(auto) Cache<Key, Value, Hash>::withLock(bool locked, Block&& block) {
    if (!locked) {
        return block();
    }
    std::lock_guard guard(lock_);
    return block();
}

} // namespace kelvara
