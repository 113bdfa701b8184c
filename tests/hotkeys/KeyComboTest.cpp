/*
 * Checks the modifier conversions between the event-flag form and the hotkey form, and the
 * KeyCombo constructors built on them. Cases cover which key and flag pairs are accepted and how
 * doubled combos differ. Others cover how copies, coded forms and events become combos, and which
 * texts the current layout yields.
 */
#include "hotkeys/tavrel/KeyCombo.hpp"

#include <gtest/gtest.h>

namespace {

using platform::keyboard::LayoutKey;
using tavrel::KeyCombo;

constexpr uint64_t shift = 0x20000, control = 0x40000, command = 0x100000, function = 0x800000;

TEST(ModifierConversion, FollowsTheBitTables) {
    EXPECT_EQ(tavrel::carbonToCocoaModifiers(0x100), 0x100008u);
    EXPECT_EQ(tavrel::carbonToCocoaModifiers(0x10100), 0x100010u);
    EXPECT_EQ(tavrel::carbonToCocoaModifiers(0x1200), 0x60003u);
    // The function bit alone has no counterpart in the hotkey form, so it converts to zero.
    EXPECT_EQ(tavrel::carbonToCocoaModifiers(0x800000), 0u);
    EXPECT_EQ(tavrel::cocoaToCarbonModifiers(true, command | 0x10), 0x10100);
    // Going the other way the function bit is dropped, and only Shift's 0x200 remains.
    EXPECT_EQ(tavrel::cocoaToCarbonModifiers(false, function | shift), 0x200);
    EXPECT_EQ(tavrel::cocoaToCarbonModifiers(false, 0x4), 0x2000) << "device bit alone";
    // Neither the function bit nor the 0x8 device bit counts, so Command with both still has
    // exactly one modifier.
    EXPECT_TRUE(tavrel::hasExactlyOneModifier(command | function | 0x8));
    EXPECT_FALSE(tavrel::hasExactlyOneModifier(command | shift));
    EXPECT_EQ(tavrel::modifierSymbolList(command | control | shift),
              (std::vector<std::string>{"⌃", "⇧", "⌘"}));
}

struct Case {
    LayoutKey key;
    uint64_t flags;
    std::optional<int64_t> bits;
};

class BasicConstructor : public ::testing::TestWithParam<Case> {};

TEST_P(BasicConstructor, MasksFlagsAndGivesFunctionKeysTheFunctionBit) {
    const auto& c = GetParam();
    auto combo = KeyCombo::make(c.key, c.flags);
    ASSERT_EQ(combo.has_value(), c.bits.has_value());
    if (combo) {
        EXPECT_EQ(combo->modifiers(), *c.bits);
        EXPECT_FALSE(combo->doubledModifiers());
    }
}

// Function keys get 0x800000 even with no flags. A letter with no modifier or only 0x80 is
// refused, as is an arrow with none. A letter with just the 0x4 device bit is kept as 0x2000.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasicConstructor,
    ::testing::Values(Case{LayoutKey::f1, 0, 0x800000}, Case{LayoutKey::f1, control, 0x801000},
                      Case{LayoutKey::f1, shift, 0x800200},
                      Case{LayoutKey::f2, control | shift, 0x801200},
                      Case{LayoutKey::f7, 0, 0x800000}, Case{LayoutKey::a, 0, std::nullopt},
                      Case{LayoutKey::leftArrow, 0, std::nullopt},
                      Case{LayoutKey::a, 0x80, std::nullopt}, Case{LayoutKey::a, 0x4, 0x2000},
                      Case{LayoutKey::a, command | 0x10, 0x10100}));

TEST(KeyCombo, DoubledCombinationsNeedExactlyOneModifier) {
    auto doubled = KeyCombo::doubled(command | 0x8);
    ASSERT_TRUE(doubled);
    // A doubled combo has no real key: it reports a, code 0 and an empty character, and its
    // modifiers are the hotkey form of Command.
    EXPECT_EQ(doubled->key(), LayoutKey::a);
    EXPECT_EQ(doubled->modifiers(), 0x100);
    EXPECT_TRUE(doubled->doubledModifiers());
    EXPECT_EQ(doubled->layoutKeyCode(), 0);
    EXPECT_EQ(doubled->layoutCharacter(), "");
    // Two modifiers, or only the function bit, are not one modifier, so doubled refuses them.
    EXPECT_FALSE(KeyCombo::doubled(command | shift));
    EXPECT_FALSE(KeyCombo::doubled(function));
}

TEST(KeyCombo, CopiesAreRebuiltThroughTheConstructors) {
    auto combo = KeyCombo::make(LayoutKey::a, shift | control);
    ASSERT_TRUE(combo);
    // copy goes back through make after converting the modifiers, so an equal combo comes out
    // here.
    EXPECT_EQ(combo->copy(), combo);
    // The function bit does not survive the conversion back, and a is no function key.
    auto functionOnly = KeyCombo::make(LayoutKey::a, function);
    ASSERT_TRUE(functionOnly);
    EXPECT_EQ(functionOnly->modifiers(), 0x800000);
    // The rebuilt combo would be a with no modifiers, which make refuses.
    EXPECT_EQ(functionOnly->copy(), std::nullopt);
    EXPECT_NE(KeyCombo::doubled(command), KeyCombo::make(LayoutKey::a, command));
}

TEST(KeyCombo, ReadsCodedForms) {
    auto f1 = KeyCombo::decode(
        {{"key", std::string("f1")}, {"modifiers", int64_t{4096}}, {"doubledModifiers", false}});
    EXPECT_EQ(f1.key(), LayoutKey::f1);
    EXPECT_EQ(f1.modifiers(), 0x1000) << "no function bit is added on reading";
    // fromArchive reads a raw key code and hotkey-form modifiers: 122 is f1 and 256 is 0x100.
    auto fromCode = KeyCombo::fromArchive({{"keyCode", int64_t{122}}, {"modifiers", int64_t{256}}});
    ASSERT_TRUE(fromCode);
    EXPECT_EQ(fromCode->key(), LayoutKey::f1);
    EXPECT_EQ(fromCode->modifiers(), 0x100);
    // Key names are lower case, so F1 is refused: as nullopt here and as a thrown DecodingError
    // from decode.
    EXPECT_FALSE(KeyCombo::fromArchive({{"key", std::string("F1")}}));
    EXPECT_THROW(
        KeyCombo::decode(
            {{"key", std::string("F1")}, {"modifiers", int64_t{0}}, {"doubledModifiers", false}}),
        tavrel::DecodingError);
    // A QWERTY code field in place of a key passes decoding but fails construction, so the
    // constructor's exception is thrown.
    EXPECT_THROW(KeyCombo::decode({{"QWERTYKeyCode", int64_t{52}},
                                   {"modifiers", int64_t{0}},
                                   {"doubledModifiers", false}}),
                 KeyCombo::InitializeError);
    EXPECT_THROW(KeyCombo::decode({{"key", std::string("a")}}), tavrel::DecodingError);
    auto round = KeyCombo::make(LayoutKey::k, command | 0x10);
    EXPECT_EQ(KeyCombo::decode(round->encode()), *round);
}

TEST(KeyCombo, TextsComeFromTheCurrentLayout) {
    auto combo = KeyCombo::make(LayoutKey::a, shift | control);
    EXPECT_EQ(combo->layoutCharacter(), "A");
    // Shift on a letter shows in the key equivalent as a capital.
    EXPECT_EQ(combo->keyEquivalent(), "A");
    EXPECT_EQ(combo->modifierSymbols(), "⌃⇧");
    EXPECT_EQ(KeyCombo::make(LayoutKey::one, shift)->keyEquivalent(), "1")
        << "only letters take Shift into the key equivalent";
    // The device bit alone yields no key-equivalent modifier mask.
    EXPECT_EQ(KeyCombo::make(LayoutKey::a, 0x4)->keyEquivalentModifierMask(), 0u);
}

TEST(KeyCombo, FromEventTakesOnlyKeyAndFlagEvents) {
    platform::input::InputEvent event;
    event.keyCode = 120;
    event.type = platform::input::EventType::keyDown;
    auto combo = KeyCombo::fromEvent(event);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->key(), LayoutKey::f2);
    event.type = platform::input::EventType::leftMouseDown;
    // Only key and flag events are taken; a mouse-down gives nullopt even with a valid key code.
    EXPECT_FALSE(KeyCombo::fromEvent(event));
}

} // namespace
