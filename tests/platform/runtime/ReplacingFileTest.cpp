#include "platform/runtime/ReplacingFile.hpp"

#include "platform/defaults/UserDefaults.hpp"
#include "platform/files/URLCache.hpp"
#include "platform/runtime/MadeBeside.hpp"
#include "tests/platform/runtime/AbandonedWrite.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace platform::runtime {
namespace {

namespace fs = std::filesystem;
using testing::abandonedWrite;
using testing::contentOf;
using testing::namesIn;

using ReplacingFileTest = testing::HeldFolderTest;

// A writer that died left its file unlocked; a live one holds its own. Only the first goes,
// and only for the name asked about; nothing else in the folder is touched, not another
// program's temporary, nor a link under a temporary's name.
TEST_F(ReplacingFileTest, ACleanerTakesOnlyWhatADeadWriterLeft) {
    auto live = ReplacingFile::create(descriptor.get(), "a.json");
    ASSERT_TRUE(live);
    ASSERT_TRUE(live->write("new"));
    const auto deadA = abandonedWrite(folder, "a.json");
    const auto deadB = abandonedWrite(folder, "b.body");
    ASSERT_FALSE(deadA.empty());
    ASSERT_FALSE(deadB.empty());
    std::ofstream(folder / "a.json") << "old";
    std::ofstream(folder / ".a.json.bak") << "the user's";
    std::ofstream(folder / ".a.json.Ab12Cd") << "rsync's, unlocked";
    fs::create_symlink("a.json", folder / ".a.json.kelvara-scrap-Linked");
    auto expected = namesIn(folder);

    EXPECT_TRUE(clearAbandoned(descriptor.get(), "a.json").empty());
    expected.erase(deadA);
    EXPECT_EQ(namesIn(folder), expected);
    clearAbandoned(folder.string()); // every name
    expected.erase(deadB);
    EXPECT_EQ(namesIn(folder), expected);

    ASSERT_TRUE(live->putInPlace(Durability::synced));
    EXPECT_EQ(contentOf(folder / "a.json"), "new");
    EXPECT_EQ(namesIn(folder).size(), expected.size() - 1); // the live file took its name
}

// A file put in place keeping what is there takes only a free name: over an existing file it
// fails, leaving that file as it was and nothing of the new one.
TEST_F(ReplacingFileTest, PuttingInPlaceKeepingTakesOnlyAFreeName) {
    std::ofstream(folder / "a.json") << "old";
    for (const auto* name : {"a.json", "b.json"}) {
        auto file = ReplacingFile::create(descriptor.get(), name);
        ASSERT_TRUE(file && file->write("new"));
        EXPECT_EQ(bool(file->putInPlace(Durability::unsynced, name, Existing::keep)),
                  std::string(name) == "b.json")
            << name;
    }
    EXPECT_EQ(contentOf(folder / "a.json"), "old");
    EXPECT_EQ(contentOf(folder / "b.json"), "new");
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"a.json", "b.json"}));
}

// Each owner of replaced files clears, when it opens them, what a writer that died left
// beside them, and leaves alone the write another writer has in flight there.
TEST_F(ReplacingFileTest, EachOwnerClearsOnlyWhatADeadWriterLeftBesideItsFiles) {
    const struct Case {
        const char* what;
        std::string name;
        std::function<void()> open;
    } cases[] = {
        {"the settings", "com.test.app.json",
         [&] { defaults::UserDefaults("com.test.app", folder); }},
        {"the response cache", "0123456789abcdef.body",
         [&] { files::URLCache(0, 1'000'000, folder.string()); }},
    };
    for (const auto& c : cases) {
        auto inFlight = ReplacingFile::create(descriptor.get(), c.name);
        ASSERT_TRUE(inFlight) << c.what;
        const auto dead = abandonedWrite(folder, c.name);
        ASSERT_FALSE(dead.empty()) << c.what;
        c.open();
        EXPECT_EQ(namesIn(folder).count(dead), 0u) << c.what;
        EXPECT_TRUE(inFlight->write("{}") && inFlight->putInPlace(Durability::synced))
            << c.what << ": a save in flight was taken";
        EXPECT_EQ(namesIn(folder), std::set<std::string>{c.name}) << c.what;
        fs::remove(folder / c.name);
    }
}

// Every name takes a replacing write, the longest the file system allows included: what is
// written beside it fits, and a cleaner finds what a dead writer of that name left.
TEST_F(ReplacingFileTest, TheLongestNamesAreReplacedAndCleanedBeside) {
    for (const auto length : {247, 248, 255}) {
        const std::string name(static_cast<std::size_t>(length), 'n');
        ASSERT_TRUE(replaceFile(descriptor.get(), name, "first", Durability::synced)) << length;
        ASSERT_TRUE(replaceFile(descriptor.get(), name, "second", Durability::synced)) << length;
        EXPECT_EQ(contentOf(folder / name), "second");
        const auto dead = abandonedWrite(folder, name);
        ASSERT_FALSE(dead.empty()) << length;
        EXPECT_LE(dead.size(), 255u);
        clearAbandoned(descriptor.get(), name);
        EXPECT_EQ(namesIn(folder), std::set<std::string>{name}) << length;
        fs::remove(folder / name);
    }
}

} // namespace
} // namespace platform::runtime
