#include "platform/runtime/MadeBeside.hpp"

#include "platform/runtime/AsideItem.hpp"
#include "tests/platform/runtime/AbandonedWrite.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {
namespace {

namespace fs = std::filesystem;
using testing::contentOf;
using testing::endedAt;
using testing::namesIn;

class MadeBesideTest : public testing::HeldFolderTest {};

// The cleaner removes the scrap that makers who died left only where no one but the folder's
// owner may rename entries. In a folder its group or anyone may write to, without the sticky bit,
// another user could have given a folder of the user's a name that looks like scrap: nothing is
// removed there, though an item that lay aside still goes back to its name.
TEST_F(MadeBesideTest, TheCleanerRemovesScrapOnlyWhereOthersRenameNothing) {
    const struct Case {
        const char* what;
        fs::perms mode;
        bool removes;
    } cases[] = {
        {"a private folder", fs::perms(0700), true},
        {"a folder its group may write to", fs::perms(0770), false},
        {"a folder anyone may write to", fs::perms(0707), false},
        {"a folder anyone may write to, with the sticky bit", fs::perms(01777), true},
    };
    for (const auto& c : cases) {
        fs::permissions(folder, c.mode);
        fs::create_directory(folder / "album");
        std::ofstream(folder / "album/a.jpg") << "a";
        ASSERT_TRUE(endedAt(AsideStep::removing, [&] {
            AsideItem::take(descriptor.get(), "album")->remove();
        })) << c.what;
        std::ofstream(folder / "notes.txt") << "notes";
        ASSERT_TRUE(endedAt(AsideStep::removing, [&] {
            if (AsideItem::take(descriptor.get(), "notes.txt")) {
                ::_exit(0); // no destructor puts it back
            }
        })) << c.what;
        const auto named = nameBeside("mine", Beside::scrap);
        fs::create_directory(folder / named);
        std::ofstream(folder / named / "b.jpg") << "b";
        const auto left = namesIn(folder);
        EXPECT_EQ(left.size(), 3u) << c.what; // the album's scrap, the notes aside, and mine

        EXPECT_TRUE(clearAbandoned(descriptor.get()).empty()) << c.what;
        EXPECT_EQ(contentOf(folder / "notes.txt"), "notes") << c.what;
        auto expected = std::set<std::string>{"notes.txt"};
        if (!c.removes) {
            for (const auto& entry : left) {
                if (besideKind(entry) == Beside::scrap) {
                    expected.insert(entry);
                }
            }
            EXPECT_EQ(contentOf(folder / named / "b.jpg"), "b") << c.what;
        }
        EXPECT_EQ(namesIn(folder), expected) << c.what;
        for (const auto& entry : namesIn(folder)) {
            fs::remove_all(folder / entry);
        }
    }
}

} // namespace
} // namespace platform::runtime
