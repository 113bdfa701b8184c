/*
 * Tests the fixed key list's names and QWERTY codes, its function-row subset, and how the shared
 * layout service maps keys, key codes and characters as the simulated layouts change. The service
 * and the simulated layouts are both process-wide singletons. Each test that selects another
 * layout therefore selects usQWERTY again at its end, because later tests expect the US layout to
 * be current.
 */
#include "platform/keyboard/KeyboardLayoutService.hpp"

#include "platform/notify/NotificationCenter.hpp"
#include "platform/sim/SimulatedKeyboardLayouts.hpp"

#include <gtest/gtest.h>

namespace {

namespace kb = platform::keyboard;
using kb::KeyboardLayout;
using kb::KeyboardLayoutService;
using kb::LayoutKey;
using platform::sim::SimulatedKeyboardLayouts;

TEST(LayoutKey, NamesAndCodesFollowTheFixedList) {
    EXPECT_EQ(kb::layoutKeyCount, 109u);
    EXPECT_EQ(kb::name(LayoutKey::return_), "return");
    EXPECT_EQ(kb::qwertyKeyCode(LayoutKey::f1), 122);
    EXPECT_EQ(kb::layoutKeyNamed("keypadEnter"), LayoutKey::keypadEnter);
    // Names match only as spelled in the list, so "F1" finds no key.
    EXPECT_EQ(kb::layoutKeyNamed("F1"), std::nullopt);
    // The first key with a shared code wins.
    EXPECT_EQ(kb::layoutKeyForQWERTYCode(33), LayoutKey::leftBracket);
    EXPECT_EQ(kb::layoutKeyForQWERTYCode(24), LayoutKey::equal);
    EXPECT_EQ(kb::layoutKeyForQWERTYCode(39), LayoutKey::quote);
    // A code that no key in the list has gives nullopt, not some nearby key.
    EXPECT_EQ(kb::layoutKeyForQWERTYCode(52), std::nullopt);
    EXPECT_EQ(kb::layoutKeyForQWERTYCode(127), std::nullopt);
}

// The row runs in order from F1 first to F20 last. The code checks sample a few indices, and
// failures print the key as "F" plus index+1, so index 11 reads as F12.
TEST(LayoutKey, TheFunctionRowIsF1ToF20AndNothingElse) {
    const auto& row = kb::functionRowKeys();
    ASSERT_EQ(row.size(), 20u);
    EXPECT_EQ(row.front(), LayoutKey::f1);
    EXPECT_EQ(row.back(), LayoutKey::f20);
    const std::pair<size_t, uint16_t> codes[] = {
        {0, 122}, {1, 120}, {11, 111}, {12, 105}, {19, 90}};
    for (const auto& [index, code] : codes) {
        EXPECT_EQ(kb::qwertyKeyCode(row[index]), code) << "F" << index + 1;
    }
    for (auto key : row) {
        EXPECT_TRUE(kb::isFunctionRowKey(key)) << kb::name(key);
    }
    for (auto key : {LayoutKey::f, LayoutKey::upArrow, LayoutKey::help, LayoutKey::escape}) {
        EXPECT_FALSE(kb::isFunctionRowKey(key)) << kb::name(key);
    }
}

// Relies on US being the current layout, as the other tests leave it. The at sign has no key code
// of its own here. Code 122, which is F1's QWERTY code, types no character.
TEST(KeyboardLayoutService, USLayoutTypesTheKeysAtTheirANSICodes) {
    auto& service = KeyboardLayoutService::shared();
    EXPECT_EQ(service.keyCode(LayoutKey::z), 6);
    EXPECT_EQ(service.key(16), LayoutKey::y);
    EXPECT_EQ(service.keyCode(LayoutKey::atSign), std::nullopt);
    EXPECT_EQ(service.character(0, 0), "a");
    EXPECT_EQ(service.character(0, platform::input::modifier::shift), "A");
    EXPECT_EQ(service.characterForHotKeyModifiers(19, 0x200), "@");
    EXPECT_EQ(service.character(122, 0), std::nullopt);
}

TEST(KeyboardLayoutService, SelectingALayoutMovesKeysAndNotifies) {
    auto& layouts = SimulatedKeyboardLayouts::shared();
    auto& service = KeyboardLayoutService::shared();
    int notified = 0;
    // The token keeps the observer alive until the end of the test, so every post of the change
    // notification during the test is counted.
    auto token = platform::notify::NotificationCenter::defaultCenter().addObserver(
        KeyboardLayoutService::keyCodesChangedNotification, nullptr,
        [&](const auto&) { ++notified; });
    layouts.selectLayout(KeyboardLayout::germanQWERTZ());
    EXPECT_EQ(notified, 1);
    // On the German layout z and y trade codes: z moves to 16, where the US layout has y, and y
    // moves to 6.
    EXPECT_EQ(service.keyCode(LayoutKey::z), 16);
    EXPECT_EQ(service.keyCode(LayoutKey::y), 6);
    EXPECT_EQ(service.keyCode(LayoutKey::minus), 44);
    EXPECT_EQ(service.keyCode(LayoutKey::slash), std::nullopt);
    EXPECT_EQ(service.character(19, platform::input::modifier::shift), "\"");
    layouts.selectLayout(KeyboardLayout::germanQWERTZ());
    EXPECT_EQ(notified, 1) << "selecting the current layout again is no change";
    // Restores the US layout so that later tests see US codes.
    layouts.selectLayout(KeyboardLayout::usQWERTY());
}

TEST(KeyboardLayoutService, CharactersTheLayoutLacksComeFromTheASCIICapableOne) {
    auto& layouts = SimulatedKeyboardLayouts::shared();
    auto& service = KeyboardLayoutService::shared();
    // A layout with a single entry, code 0, so that every other code must be looked up elsewhere.
    auto sparse = std::make_shared<const KeyboardLayout>(
        "test.sparse", false,
        std::map<uint16_t, KeyboardLayout::Entry>{{0, {LayoutKey::a, "α", "Α"}}});
    layouts.selectLayout(sparse);
    EXPECT_EQ(service.character(0, 0), "α");
    // Code 11 is not in the sparse layout, so its character comes from the ASCII-capable layout,
    // US here. Key-code lookups, by contrast, use only the selected layout, which is why b has no
    // code.
    EXPECT_EQ(service.character(11, 0), "b");
    EXPECT_EQ(service.currentASCIICapableLayout(), KeyboardLayout::usQWERTY());
    EXPECT_EQ(service.keyCode(LayoutKey::b), std::nullopt);
    layouts.selectLayout(KeyboardLayout::usQWERTY());
}

} // namespace
