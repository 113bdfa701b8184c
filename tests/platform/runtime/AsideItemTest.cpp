#include "platform/runtime/AsideItem.hpp"

#include "platform/runtime/MadeBeside.hpp"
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

class AsideItemTest : public testing::HeldFolderTest {
protected:
    void SetUp() override {
        HeldFolderTest::SetUp();
        std::ofstream(folder / "notes.txt") << "notes";
    }

    // The folder an item lies aside in; empty when there is none or more than one.
    fs::path asideFolder() const {
        fs::path found;
        for (const auto& entry : namesIn(folder)) {
            if (besideKind(entry) == Beside::aside) {
                found = found.empty() ? folder / entry : fs::path();
            }
        }
        return found;
    }
};

// An item taken aside lies in a folder of its own, private to the user whatever the umask,
// which no cleaner takes while it is held; its name is free meanwhile, and it goes back there.
TEST_F(AsideItemTest, AnItemLiesAsideInAPrivateFolderOfItsOwn) {
    const auto mask = ::umask(0);
    auto aside = AsideItem::take(descriptor.get(), "notes.txt");
    ::umask(mask);
    ASSERT_TRUE(aside);
    const auto lies = asideFolder();
    ASSERT_FALSE(lies.empty());
    struct stat info {};
    ASSERT_EQ(::stat(lies.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(namesIn(lies), std::set<std::string>{"notes.txt"});
    EXPECT_FALSE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(clearAbandoned(descriptor.get(), "notes.txt").empty());
    EXPECT_EQ(namesIn(lies), std::set<std::string>{"notes.txt"});
    EXPECT_TRUE(aside->putBack());
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"notes.txt"});
}

// An item its process left aside when it ended goes back to its name with the next clearing of
// that name, once the name is free; while something else holds the name, it stays, and the
// clearing says where it lies. Only the name cleared, or every name, brings it back.
TEST_F(AsideItemTest, AnAbandonedItemComesBackWhereItsNameIsFree) {
    ASSERT_TRUE(endedAt(AsideStep::removing, [&] {
        const auto aside = AsideItem::take(descriptor.get(), "notes.txt");
        if (aside) {
            ::_exit(0); // no destructor puts it back
        }
    }));
    const auto lies = asideFolder();
    ASSERT_FALSE(lies.empty()) << ::testing::PrintToString(namesIn(folder));
    std::ofstream(folder / "notes.txt") << "saved meanwhile";
    EXPECT_TRUE(clearAbandoned(descriptor.get(), "other.txt").empty());
    EXPECT_EQ(clearAbandoned(descriptor.get(), "notes.txt"),
              std::vector<std::string>{lies.filename().string() + "/notes.txt"});
    EXPECT_EQ(contentOf(lies / "notes.txt"), "notes");
    fs::remove(folder / "notes.txt");
    EXPECT_TRUE(clearAbandoned(descriptor.get()).empty());
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(contentOf(folder / "notes.txt"), "notes");
}

// A removal cut short leaves nothing that would come back to the name: the rest of the item lies
// in a scrap folder, which the next clearing of the name removes.
TEST_F(AsideItemTest, ARemovalCutShortIsFinishedByTheNextClearing) {
    fs::create_directories(folder / "album/2026");
    std::ofstream(folder / "album/2026/a.jpg") << "a";
    ASSERT_TRUE(endedAt(AsideStep::removing,
                        [&] { AsideItem::take(descriptor.get(), "album")->remove(); }));
    EXPECT_EQ(namesIn(folder).size(), 2u); // notes.txt and the scrap
    EXPECT_TRUE(clearAbandoned(descriptor.get(), "album").empty());
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"notes.txt"});
}

// A removal goes only through the folders it made and holds: another process that may rename
// entries beside the name moves the scrap folder off its name while the item lies in it and puts
// a folder of the user's there (with a file, and a read-only folder), which stays whole; the item
// is removed all the same.
TEST_F(AsideItemTest, ARemovalRemovesOnlyTheFoldersItHolds) {
    fs::create_directories(folder / "album/2026");
    std::ofstream(folder / "album/2026/a.jpg") << "a";
    fs::create_directories(folder / "mine/sealed");
    std::ofstream(folder / "mine/b.jpg") << "b";
    std::ofstream(folder / "mine/sealed/c.jpg") << "c";
    fs::permissions(folder / "mine/sealed", fs::perms(0555));
    std::string scrap;
    const StepHook<AsideStep> meanwhile([&](AsideStep step) {
        if (step == AsideStep::removing) {
            for (const auto& entry : namesIn(folder)) {
                if (besideKind(entry, "album") == Beside::scrap) {
                    scrap = entry;
                }
            }
            fs::rename(folder / scrap, folder / "moved");
            fs::rename(folder / "mine", folder / scrap);
        }
        return 0;
    });
    auto aside = AsideItem::take(descriptor.get(), "album");
    ASSERT_TRUE(aside);
    EXPECT_TRUE(aside->remove());
    ASSERT_FALSE(scrap.empty());
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"notes.txt", "moved", scrap}));
    EXPECT_EQ(namesIn(folder / "moved"), std::set<std::string>{});
    EXPECT_EQ(namesIn(folder / scrap), (std::set<std::string>{"b.jpg", "sealed"}));
    EXPECT_EQ(contentOf(folder / scrap / "sealed/c.jpg"), "c");
    fs::permissions(folder / scrap / "sealed", fs::perms::owner_all);
}

} // namespace
} // namespace platform::runtime
