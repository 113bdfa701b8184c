/*
 * Tests LayerTable against the repository's table file and against small tables parsed inline.
 * repositoryTable reads and parses LAYER_TABLE. The tests then use ownerOf to find the folder that
 * holds a file, isRepositoryPath to ask whether an include names a repository path, and allows to
 * ask whether an owner folder may include it.
 */
#include "tools/layer-check/LayerTable.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace layers {
namespace {

LayerTable repositoryTable() {
    std::ifstream in(LAYER_TABLE);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto table = LayerTable::parse(text.str(), error);
    // A parse failure is recorded here, but the test goes on with an empty table.
    EXPECT_TRUE(table) << error;
    return table.value_or(LayerTable{});
}

// One include to judge: the including file, the path it includes, and whether the table should
// allow it.
struct IncludeCase {
    const char* file;
    const char* include;
    bool allowed;
};

// The repository's own table: the layer order, platform's inner order, the seams that keep
// the simulated desktop to the program and the tests, and includes that are not ours.
const IncludeCase includeCases[] = {
    {"platform/runtime/Clock.cpp", "engine/DisplayManager.hpp", false},
    {"platform/runtime/Clock.cpp", "platform/ui/View.hpp", false},
    {"platform/ui/View.cpp", "platform/runtime/MainExecutor.hpp", true},
    {"platform/ui/Shape.cpp", "platform/render/Canvas.hpp", true},
    {"platform/render/Canvas.hpp", "platform/ui/View.hpp", false},
    {"platform/render/Canvas.hpp", "platform/graphics/Path.hpp", true},
    {"platform/graphics/Path.hpp", "platform/runtime/Clock.hpp", false},
    {"platform/appkit/Window.cpp", "platform/sim/SimulatedDesktop.hpp", false},
    {"platform/sim/Console.cpp", "platform/keyboard/LayoutKey.hpp", true},
    {"foundation/Dispatch.cpp", "platform/runtime/MainExecutor.hpp", true},
    {"foundation/Dispatch.cpp", "platform/sim/SimulatedDesktop.hpp", false},
    {"foundation/Dispatch.cpp", "hotkeys/tavrel/HotKey.hpp", false},
    {"engine/Display.cpp", "hotkeys/tavrel/HotKey.hpp", true},
    {"hotkeys/kelvara/KeysManager.cpp", "hotkeys/tavrel/HotKeyCenter.hpp", true},
    {"hotkeys/tavrel/HotKeyCenter.cpp", "hotkeys/kelvara/KeysManager.hpp", false},
    {"hotkeys/tavrel/RegistryGuard.cpp", "foundation/Logger.hpp", true},
    {"engine/Display.cpp", "ui-kit/Palette.hpp", false},
    {"ui-kit/Palette.cpp", "engine/Display.hpp", false},
    {"ui-kit/Palette.cpp", "hotkeys/kelvara/KeysManager.hpp", true},
    {"app-frame/Panel.cpp", "ui-kit/Palette.hpp", true},
    {"app-frame/Panel.cpp", "engine/Display.hpp", false},
    {"app/main.cpp", "platform/sim/SimulatedDesktop.hpp", true},
    {"app/main.cpp", "engine/DisplayManager.hpp", true},
    {"tests/engine/EngineFixture.hpp", "tests/platform/ui/Printers.hpp", true},
    {"tests/engine/EngineFixture.hpp", "platform/sim/SimulatedDesktop.hpp", true},
    {"tests/platform/ui/LayoutTest.cpp", "engine/Display.hpp", false},
    {"tests/ui-kit/PaletteTest.cpp", "engine/Display.hpp", false},
};

TEST(LayerTable, TheRepositoryTableAllowsOnlyIncludesDownTheLayers) {
    const LayerTable table = repositoryTable();
    for (const auto& c : includeCases) {
        // ASSERT inside the loop ends the test at the first file that the table does not place.
        const auto owner = table.ownerOf(c.file);
        ASSERT_TRUE(owner) << c.file;
        // Each case's include must count as a repository path, the kind of include the check
        // judges.
        EXPECT_TRUE(table.isRepositoryPath(c.include)) << c.include;
        EXPECT_EQ(table.allows(*owner, c.include), c.allowed) << c.file << " -> " << c.include;
    }
}

TEST(LayerTable, AFileBelongsToTheLongestFolderThatHoldsIt) {
    const LayerTable table = repositoryTable();
    // Printers.hpp lies under tests/platform/ui, yet its owner is tests/platform: the longest
    // folder the table names that holds it.
    EXPECT_EQ(table.ownerOf("tests/platform/ui/Printers.hpp"), "tests/platform");
    EXPECT_EQ(table.ownerOf("platform/ui/View.hpp"), "platform/ui");
    // A folder the table does not name gives no owner, even when it lies under platform.
    EXPECT_EQ(table.ownerOf("platform/newfolder/X.hpp"), std::nullopt);
    EXPECT_EQ(table.ownerOf("README.md"), std::nullopt);
    // A folder name that only starts like another is not inside it.
    EXPECT_EQ(table.ownerOf("platformer/X.hpp"), std::nullopt);
}

TEST(LayerTable, IncludesThatAreNotPathsIntoTheRepositoryAreNotChecked) {
    const LayerTable table = repositoryTable();
    // A bare file name or a bare folder name does not count as a path into the repository.
    EXPECT_FALSE(table.isRepositoryPath("gtest/gtest.h"));
    EXPECT_FALSE(table.isRepositoryPath("LayerTable.hpp"));
    EXPECT_FALSE(table.isRepositoryPath("platform"));
}

TEST(LayerTable, ANamedParentMakesEveryFolderUnderItVisible) {
    std::string error;
    // x/low is the bottom, x/mid may include it, and top names the parent x, which opens both
    // x/low and x/mid to it; text after # is ignored.
    const auto table = LayerTable::parse("x/low:\n"
                                         "x/mid: x/low # below\n"
                                         "top: x\n",
                                         error);
    ASSERT_TRUE(table) << error;
    EXPECT_TRUE(table->allows("top", "x/mid/A.hpp"));
    EXPECT_TRUE(table->allows("top", "x/low/A.hpp"));
    EXPECT_TRUE(table->allows("x/mid", "x/low/A.hpp"));
    // Includes that go up the order are refused, however the folders nest.
    EXPECT_FALSE(table->allows("x/low", "x/mid/A.hpp"));
    EXPECT_FALSE(table->allows("x/mid", "top/A.hpp"));
}

TEST(LayerTable, TablesThatCannotHoldAnOrderAreRefused) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"a: b\nb: a\n", "cycle"},
        {"x/a: x\nx/b: x/a\n", "cycle"},
        {"a:\nb: a\nc: b\na: c\n", "named twice"},
        {"a b c\n", "line 1"},
        {"a:\n: b\n", "line 2"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(LayerTable::parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.text << " gave: " << error;
    }
}

} // namespace
} // namespace layers
