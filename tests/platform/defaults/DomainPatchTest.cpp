/*
 * Checks that entries set through DomainPatch::setEntries are laid by applyTo over whatever the
 * file's dictionary holds when it is applied. Each case puts an unrelated "other" entry in the
 * file and maybe a value under "key", then checks what "key" becomes and that "other" is
 * untouched. Entries given as nullopt are removals, so removing a missing entry adds nothing. When
 * the key is gone or holds another type, the entries are laid over an empty dictionary. When the
 * merge would be too large, the program's whole dictionary is stored instead.
 */
#include "platform/defaults/DomainChanges.hpp"
#include "platform/defaults/StorableValue.hpp"

#include <gtest/gtest.h>

using namespace platform::defaults;
using Dictionary = PlistValue::Dictionary;

namespace {

// Entries set in place go over the dictionary the file holds when the save reads it, whatever
// another program made of it since.
TEST(DomainPatch, EntriesGoOverWhatTheFileHoldsThen) {
    // Half the value limit plus ten: one such string fits alone, but two together exceed
    // StoreLimits::maxValueBytes, which forces the last case onto the program's whole dictionary.
    const std::string large(StoreLimits::maxValueBytes / 2 + 10, 'x');
    struct Case {
        const char* name;
        std::optional<PlistValue> inFile;
        DomainPatch::Entries entries;
        Dictionary whole; // the program's own dictionary
        // nullopt here means "key" must be absent after applying, not an empty dictionary.
        std::optional<PlistValue> expected;
    };
    const std::vector<Case> cases{
        {"beside the other's entries",
         Dictionary{{"a", 1}, {"b", 2}},
         {{"b", 3}, {"c", std::nullopt}},
         Dictionary{{"b", 3}},
         Dictionary{{"a", 1}, {"b", 3}}},
        {"a dictionary removed since",
         std::nullopt,
         {{"x", 1}, {"y", std::nullopt}},
         Dictionary{{"x", 1}, {"z", 2}},
         Dictionary{{"x", 1}}},
        {"only removals from a dictionary removed since",
         std::nullopt,
         {{"y", std::nullopt}},
         Dictionary{},
         std::nullopt},
        {"another type stored since",
         PlistValue(5),
         {{"x", 1}},
         Dictionary{{"x", 1}},
         Dictionary{{"x", 1}}},
        {"too large with the other's entries",
         Dictionary{{"theirs", large}},
         {{"ours", large}},
         Dictionary{{"ours", large}},
         Dictionary{{"ours", large}}},
    };
    for (const auto& c : cases) {
        // "other" sits beside "key" so each case also shows that applyTo touches only the patched
        // key.
        Dictionary file{{"other", true}};
        if (c.inFile) {
            file["key"] = *c.inFile;
        }
        DomainPatch patch;
        patch.setEntries("key", c.entries, c.whole);
        patch.applyTo(file);
        const auto found = file.find("key");
        // Turns the lookup into an optional so that a missing key compares equal to an expected
        // nullopt.
        EXPECT_EQ(found == file.end() ? std::nullopt : std::optional(found->second), c.expected)
            << c.name;
        EXPECT_EQ(file.at("other"), PlistValue(true)) << c.name;
    }
}

} // namespace
