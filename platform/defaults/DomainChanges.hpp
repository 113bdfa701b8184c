#pragma once

#include "platform/defaults/PlistValue.hpp"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace platform::defaults {

// What a save writes over a domain's file: each changed key's value as this program holds it
// (none: removed), or, for a dictionary changed entry by entry, those entries alone, so that
// another program's entries of the same dictionary stay.
class DomainPatch {
public:
    using Entries = std::map<std::string, std::optional<PlistValue>>;

    void setKey(const std::string& key, std::optional<PlistValue> value);
    // `whole` is the dictionary as this program holds it: written in place of the file's value
    // when that cannot take the entries (it is no dictionary, or would not be storable with
    // them).
    void setEntries(const std::string& key, Entries entries, PlistValue whole);
    bool empty() const { return changes_.empty(); }

    // Writes the changes over the values read from the file.
    void applyTo(PlistValue::Dictionary& values) const;

private:
    struct Change {
        std::optional<PlistValue> value;
        std::optional<Entries> entries; // the dictionary changed by these entries only
    };
    static void applyEntries(PlistValue::Dictionary& values, const std::string& key,
                             const Change& change);

    std::map<std::string, Change> changes_;
};

// The keys, and the entries of dictionaries set in place, that this program changed in a
// domain since its last save. Only names are kept: the values are taken when a save makes its
// patch, so a change costs no copy of its value.
class DomainChanges {
public:
    void keyChanged(const std::string& key);
    void entryChanged(const std::string& key, const std::string& entry);
    bool empty() const { return keys_.empty(); }

    // The changes, with the values the program holds now.
    DomainPatch patch(const PlistValue::Dictionary& values) const;
    // Takes back the changes of a save that failed, beside the ones made since.
    void restore(DomainChanges earlier);

private:
    // Per key, the entries changed in place; none when the whole value changed.
    std::map<std::string, std::optional<std::set<std::string>>, std::less<>> keys_;
};

} // namespace platform::defaults
