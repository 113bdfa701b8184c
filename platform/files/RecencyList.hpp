#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::files {

// Keys in the order they were last used, each with what it costs; it names the least recently
// used once the total passes a capacity. Not synchronised: its owner locks.
template <class Key>
class RecencyList {
public:
    // Adds the key, or replaces its cost, as the most recently used.
    void put(const Key& key, std::uint64_t cost) {
        erase(key);
        order_.emplace_front(key, cost);
        where_.emplace(key, order_.begin());
        total_ += cost;
    }

    // Makes the key the most recently used; false when it is not here.
    bool touch(const Key& key) {
        const auto found = where_.find(key);
        if (found == where_.end()) {
            return false;
        }
        order_.splice(order_.begin(), order_, found->second);
        return true;
    }

    void erase(const Key& key) {
        const auto found = where_.find(key);
        if (found != where_.end()) {
            total_ -= found->second->second;
            order_.erase(found->second);
            where_.erase(found);
        }
    }

    bool contains(const Key& key) const { return where_.count(key) != 0; }
    std::uint64_t total() const { return total_; }

    // Removes the least recently used keys until the total is within the capacity; returns
    // them, oldest first.
    std::vector<Key> trimTo(std::uint64_t capacity) {
        std::vector<Key> removed;
        while (total_ > capacity) {
            removed.push_back(order_.back().first);
            erase(removed.back());
        }
        return removed;
    }

private:
    using Order = std::list<std::pair<Key, std::uint64_t>>; // most recently used first

    Order order_;
    std::unordered_map<Key, typename Order::iterator> where_;
    std::uint64_t total_ = 0;
};

} // namespace platform::files
