#include "hotkeys/kelvara/KeyIdentifierName.hpp"

#include "hotkeys/kelvara/KeysManager.hpp"
#include "platform/keyboard/KeyboardLayoutService.hpp"
#include "platform/sim/SimulatedKeyboardLayouts.hpp"
#include "tests/support/OwnProcess.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace kb = platform::keyboard;
using kb::LayoutKey;

struct NameCase {
    LayoutKey key;
    std::string us;
    std::string german;
};

TEST(LayoutIdentifierName, UpperCasesWhatTheCurrentLayoutTypes) {
    const std::vector<NameCase> cases{
        {LayoutKey::a, "A", "A"},
        {LayoutKey::y, "Y", "Z"}, // Y and Z change places on the German layout
        {LayoutKey::leftBracket, "[", "Ü"},
        {LayoutKey::semicolon, ";", "Ö"},
        {LayoutKey::quote, "'", "Ä"},
        {LayoutKey::minus, "-", "SS"}, // full case mapping: the sharp s becomes two letters
        {LayoutKey::equal, "=", "´"},  // no upper case: unchanged
        {LayoutKey::return_, "⏎", "⏎"},
        {LayoutKey::space, "⎵", "⎵"},
    };
    auto& layouts = platform::sim::SimulatedKeyboardLayouts::shared();
    layouts.selectLayout(kb::KeyboardLayout::usQWERTY());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.us);
        EXPECT_EQ(kelvara::layoutIdentifierName(c.key), c.us);
    }
    layouts.selectLayout(kb::KeyboardLayout::germanQWERTZ());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.german);
        EXPECT_EQ(kelvara::layoutIdentifierName(c.key), c.german);
        // The fixed identifier name does not follow the layout.
        EXPECT_EQ(kelvara::identifierName(c.key), c.key == LayoutKey::y ? "Y" : c.us);
    }
    layouts.selectLayout(kb::KeyboardLayout::usQWERTY());
}

// The keys manager keeps what it is set to for the rest of the process: the test is a process
// of its own.
TEST(LayoutIdentifierName, NamesTheSpecialHotkeyOnTheGermanLayout) {
    testsupport::inProcessOfItsOwn([] {
        platform::sim::SimulatedKeyboardLayouts::shared().selectLayout(
            kb::KeyboardLayout::germanQWERTZ());
        auto& manager = kelvara::KeysManager::shared();
        manager.setInitialized(true);
        manager.setSpecialKey(LayoutKey::leftBracket);
        EXPECT_EQ(manager.specialKeyIdentifier(), "SPECIAL_KEY-Ü");
        manager.setSpecialKey(LayoutKey::minus);
        EXPECT_EQ(manager.specialKeyIdentifier(), "SPECIAL_KEY-SS");
    });
}

} // namespace
