#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

namespace platform::render {

// Results kept by exactly what they were made from: a key of the few numbers that must match
// (sizes, a blur's deviation) and the input's bytes, compared in full by the caller. The least
// recently used go first once the kept bytes or the entries pass their bounds; the newest
// always stays. Main thread only.
template <class Key, class Value>
class ExactInputCache {
public:
    ExactInputCache(size_t byteBudget, size_t maxEntries)
        : byteBudget_(byteBudget), maxEntries_(maxEntries) {}

    // The value kept for this key whose input `sameInput(input)` accepts, made the most
    // recently used; null when there is none.
    template <class SameInput>
    const Value* find(const Key& key, SameInput sameInput) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key == key && sameInput(it->input)) {
                entries_.splice(entries_.begin(), entries_, it);
                return &entries_.front().value;
            }
        }
        return nullptr;
    }

    // Keeps a new result as the most recently used; `bytes` is what it costs the budget.
    void insert(Key key, std::vector<uint8_t> input, Value value, size_t bytes) {
        entries_.push_front({std::move(key), std::move(input), std::move(value), bytes});
        bytes_ += bytes;
        while (entries_.size() > 1 && (bytes_ > byteBudget_ || entries_.size() > maxEntries_)) {
            bytes_ -= entries_.back().bytes;
            entries_.pop_back();
        }
    }

    size_t entryCount() const { return entries_.size(); }
    size_t byteCount() const { return bytes_; }

private:
    struct Entry {
        Key key;
        std::vector<uint8_t> input;
        Value value;
        size_t bytes;
    };

    size_t byteBudget_;
    size_t maxEntries_;
    std::list<Entry> entries_; // most recently used first
    size_t bytes_ = 0;
};

} // namespace platform::render
