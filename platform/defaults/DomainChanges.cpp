/*
 * Records which keys, and which entries of dictionary values, a program changed, and turns that
 * record into a patch that carries the program's current values and is written over a freshly read
 * file. patch() takes the program's values, applyTo() merges them into the file's, and restore()
 * folds a failed save's record back in. A whole-key change overrides entry-level tracking for that
 * key in every path.
 */
#include "platform/defaults/DomainChanges.hpp"

#include "platform/defaults/StorableValue.hpp"

namespace platform::defaults {

void DomainPatch::setKey(const std::string& key, std::optional<PlistValue> value) {
    // No entries marks a whole-value change, and no value means the key is removed.
    changes_[key] = Change{std::move(value), std::nullopt};
}

void DomainPatch::setEntries(const std::string& key, Entries entries, PlistValue whole) {
    changes_[key] = Change{std::move(whole), std::move(entries)};
}

void DomainPatch::applyTo(PlistValue::Dictionary& values) const {
    for (const auto& [key, change] : changes_) {
        if (change.entries) {
            applyEntries(values, key, change);
        } else if (change.value) {
            values[key] = *change.value;
        } else {
            values.erase(key);
        }
    }
}

void DomainPatch::applyEntries(PlistValue::Dictionary& values, const std::string& key,
                               const Change& change) {
    auto found = values.find(key);
    if (found == values.end() || !found->second.getIf<PlistValue::Dictionary>()) {
        // Another program removed the dictionary, or stored something else, since this one
        // read it: what this program set goes into a dictionary of its own.
        PlistValue::Dictionary own;
        // Only the entries set are carried over; removed entries have nothing to remove from here.
        for (const auto& [entry, value] : *change.entries) {
            if (value) {
                own.emplace(entry, *value);
            }
        }
        if (own.empty()) {
            return; // nothing left to remove
        }
        // insert_or_assign also replaces a value of another type stored under the key.
        found = values.insert_or_assign(key, PlistValue(std::move(own))).first;
    } else {
        auto& dictionary = *found->second.getIf<PlistValue::Dictionary>();
        for (const auto& [entry, value] : *change.entries) {
            if (value) {
                dictionary.insert_or_assign(entry, *value);
            } else {
                dictionary.erase(entry);
            }
        }
    }
    if (whyNotStorable(found->second)) {
        found->second = *change.value; // too large with the other's entries, say
    }
}

void DomainChanges::keyChanged(const std::string& key) {
    if (auto found = keys_.find(key); found != keys_.end()) {
        // A key tracked by its entries is widened to a whole-value change.
        found->second.reset();
    } else {
        keys_.emplace(key, std::nullopt);
    }
}

void DomainChanges::entryChanged(const std::string& key, const std::string& entry) {
    auto found = keys_.find(key);
    if (found == keys_.end()) {
        keys_.emplace(key, std::set<std::string>{entry});
    } else if (found->second && !found->second->contains(entry)) {
        found->second->insert(entry);
    }
}

DomainPatch DomainChanges::patch(const PlistValue::Dictionary& values) const {
    DomainPatch patch;
    for (const auto& [key, entries] : keys_) {
        const auto found = values.find(key);
        const auto* dictionary =
            found == values.end() ? nullptr : found->second.getIf<PlistValue::Dictionary>();
        // A key changed whole, or whose current value is gone or no dictionary, goes as a whole
        // value or as a removal.
        if (!entries || !dictionary) {
            patch.setKey(key, found == values.end() ? std::nullopt : std::optional(found->second));
            continue;
        }
        DomainPatch::Entries changed;
        for (const auto& entry : *entries) {
            const auto value = dictionary->find(entry);
            // An entry the program has removed since is recorded as a removal.
            changed.emplace(entry, value == dictionary->end() ? std::nullopt
                                                              : std::optional(value->second));
        }
        patch.setEntries(key, std::move(changed), found->second);
    }
    return patch;
}

// Replays the earlier record through keyChanged and entryChanged, so the merge keeps the same
// widening rule: a key changed whole in either record ends up changed whole.
void DomainChanges::restore(DomainChanges earlier) {
    for (auto& [key, entries] : earlier.keys_) {
        if (!entries) {
            keyChanged(key);
            continue;
        }
        for (const auto& entry : *entries) {
            entryChanged(key, entry);
        }
    }
}

} // namespace platform::defaults
