/*
 * Checks the free functions over trigger-key lists. It covers how toggling a key in or out treats
 * its left-right mirror and a lone shift, and the text and flag forms of a list. It also covers
 * how lists and single keys round-trip through a user-defaults store as raw integers. A stored
 * value that is not a trigger key falls back to the key's default.
 */
#include "hotkeys/kelvara/TriggerKey.hpp"

#include "platform/defaults/Key.hpp"
#include "tests/foundation/TemporaryFolder.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using kelvara::TriggerKey;
using kelvara::TriggerKeyList;
using enum kelvara::TriggerKey;

TEST(TriggerKey, TogglingKeepsMirrorsAndShiftAloneOut) {
    EXPECT_EQ(kelvara::toggling({}, lshift), TriggerKeyList{});
    EXPECT_EQ(kelvara::toggling(kelvara::toggling({}, lcmd), lshift),
              (TriggerKeyList{lcmd, lshift}));
    // Adding rcmd drops its mirror lcmd and appends rcmd at the end.
    EXPECT_EQ(kelvara::toggling({lcmd, lshift}, rcmd), (TriggerKeyList{lshift, rcmd}));
    // Removing lcmd would leave shift alone, so the list becomes empty.
    EXPECT_EQ(kelvara::toggling({lcmd, lshift}, lcmd), TriggerKeyList{});
    // With the third argument true, a key already in the list stays rather than being toggled out.
    // Its mirror is still replaced, as the next line shows.
    EXPECT_EQ(kelvara::toggling({lcmd, ralt}, lcmd, true), (TriggerKeyList{lcmd, ralt}));
    EXPECT_EQ(kelvara::toggling({rcmd, lalt}, lcmd, true), (TriggerKeyList{lalt, lcmd}));
}

TEST(TriggerKey, ListTextsAndFlags) {
    const TriggerKeyList list{lcmd, ralt};
    EXPECT_EQ(kelvara::readableNamesText(list), "Left Command + Right Option");
    EXPECT_EQ(kelvara::namesText(list), "lcmd+ralt");
    EXPECT_EQ(kelvara::symbolsText({lctrl, rshift}), "^⇧");
    EXPECT_EQ(kelvara::directionalSymbolsText({lcmd, rcmd}), "⌘\u20D6⌘\u20D7");
    EXPECT_EQ(kelvara::combinedModifierFlags({lcmd, rcmd}), 0x100000u);
    EXPECT_EQ(kelvara::combinedModifierFlags(list), 0x180000u);
    EXPECT_EQ(kelvara::combinedDeviceFlags({rctrl, lctrl}), 0x2001u);
    // Neither order nor duplicates count.
    EXPECT_TRUE(kelvara::sameKeys(list, {ralt, lcmd, lcmd}));
    EXPECT_FALSE(kelvara::sameKeys(list, {ralt}));
    // 8 is not the raw value of any key here, and a negative value is rejected as well.
    EXPECT_EQ(kelvara::triggerKeyFromRawValue(8), std::nullopt);
    EXPECT_EQ(kelvara::triggerKeyFromRawValue(-1), std::nullopt);
    EXPECT_EQ(kelvara::mirror(lshift), rshift);
    EXPECT_EQ(kelvara::listFromDeviceFlags(0x4 | 0x2 | 0x8 | 0x2000),
              (TriggerKeyList{lshift, lcmd, rctrl, rshift}));
}

TEST(TriggerKey, StoredInTheDefaultsAsRawIntegers) {
    namespace defaults = platform::defaults;
    using Array = defaults::PlistValue::Array;
    const kelvara::testing::TemporaryFolder folder;
    defaults::UserDefaults store("com.example.triggers", folder.path());
    const defaults::Key<TriggerKeyList> modifiers("modifiers", {rcmd}, &store);
    const defaults::Key<TriggerKey> single("single", lshift, &store);

    EXPECT_EQ(defaults::Defaults::get(modifiers), TriggerKeyList{rcmd});
    defaults::Defaults::set(modifiers, TriggerKeyList{lcmd, ralt, rshift});
    defaults::Defaults::set(single, rctrl);
    // The raw values here are lcmd 3, ralt 5 and rshift 7, and rctrl 6 in the next expectation.
    EXPECT_EQ(store.object("modifiers"),
              defaults::PlistValue(Array{int64_t{3}, int64_t{5}, int64_t{7}}));
    EXPECT_EQ(store.object("single"), defaults::PlistValue(int64_t{6}));

    // Another process reading the same domain gets the same keys back, in order.
    ASSERT_TRUE(store.synchronize());
    defaults::UserDefaults reread("com.example.triggers", folder.path());
    const defaults::Key<TriggerKeyList> rereadModifiers("modifiers", {}, &reread);
    EXPECT_EQ(defaults::Defaults::get(rereadModifiers), (TriggerKeyList{lcmd, ralt, rshift}));

    // A value that is no trigger key falls back to the default rather than to a wrong key.
    store.set("modifiers", defaults::PlistValue(Array{int64_t{3}, int64_t{8}}));
    // The single bad element, the 8, throws away the whole stored list rather than keeping lcmd.
    EXPECT_EQ(defaults::Defaults::get(modifiers), TriggerKeyList{rcmd});
    store.set("single", defaults::PlistValue(std::string("lcmd")));
    EXPECT_EQ(defaults::Defaults::get(single), lshift);
    store.set("single", defaults::PlistValue(int64_t{-1}));
    EXPECT_EQ(defaults::Defaults::get(single), lshift);
}

} // namespace
