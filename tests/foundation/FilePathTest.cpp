#include "foundation/FilePath.hpp"

#include "PrivateMount.hpp"
#include "TemporaryFolder.hpp"
#include "tests/support/OwnProcess.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace kelvara {
namespace {

TEST(FilePath, SplitsIntoRootComponentsStemAndExtension) {
    struct Case {
        std::string text, normal, name;
        std::optional<std::string> stem, extension;
    } cases[] = {
        {"/a/photo.png", "/a/photo.png", "photo.png", "photo", "png"},
        {"a//b/archive.tar.gz/", "a/b/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
        {"/home/.profile", "/home/.profile", ".profile", ".profile", std::nullopt},
        {"/x/name.", "/x/name.", "name.", "name.", std::nullopt},
        {"Makefile", "Makefile", "Makefile", "Makefile", std::nullopt},
        {"/", "/", "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const FilePath path(c.text);
        EXPECT_EQ(path.string(), c.normal) << c.text;
        EXPECT_EQ(path.name(), c.name) << c.text;
        EXPECT_EQ(path.stem(), c.stem) << c.text;
        EXPECT_EQ(path.extension(), c.extension) << c.text;
    }
    EXPECT_EQ((FilePath("/a") / "b/c.txt").string(), "/a/b/c.txt");
    EXPECT_EQ(FilePath("/a/b/c.txt").dir().string(), "/a/b");
}

TEST(FilePath, SiblingsCarryASizeOrAList) {
    const FilePath dir("/pics");
    EXPECT_EQ(FilePath("/pics/photo_100x100.png").withSize(int64_t{640}, int64_t{480}),
              dir / "photo_640x480.png");
    EXPECT_EQ(FilePath("/pics/photo.png").withSize(int64_t{640}, int64_t{480}),
              dir / "photo_640x480.png");
    EXPECT_EQ(FilePath("/pics/photo.png").withSize(640.9, 480.2), dir / "photo_640x480.png");
    EXPECT_EQ(FilePath("/pics/photo_[x].png").withList({"a", "b"}), dir / "photo_[a,b].png");
    EXPECT_EQ(FilePath("/pics/photo.png").withList({}), dir / "photo_[].png");
    EXPECT_EQ(FilePath("/pics/photo_[].png").withList({"a"}), dir / "photo_[]_[a].png");
    EXPECT_EQ(FilePath("/pics/photo_10x20.png").nameWithoutSize(), "photo.png");
    EXPECT_EQ(FilePath("/pics/photo_[a].png").nameWithoutList(), "photo.png");
    EXPECT_EQ(FilePath("/pics/photo.png").withExtension("jpg"), dir / "photo.jpg");
}

TEST(FilePath, ExtensionTestsIgnoreCaseOfThePath) {
    EXPECT_TRUE(FilePath("/x/IMAGE.PNG").hasExtension({"png", "jpg"}));
    EXPECT_FALSE(FilePath("/x/image.png").hasExtension({"PNG"}));
    EXPECT_FALSE(FilePath("/x/Makefile").hasExtension({"png", ""}));
}

TEST(FilePath, FileSystemQueries) {
    testing::TemporaryFolder folder;
    const FilePath root(folder.path());
    const FilePath file(folder.write("data.bin", "12345"));
    EXPECT_EQ(file.fileSize(), 5);
    EXPECT_EQ((root / "missing").fileSize(), std::nullopt);
    EXPECT_TRUE(root.isDirectory());
    EXPECT_FALSE(file.isDirectory());
    EXPECT_TRUE(file.ls().empty());
    EXPECT_TRUE((root / "missing").ls().empty());
    folder.write(".hidden", "");
    auto entries = root.ls();
    std::sort(entries.begin(), entries.end(),
              [](auto& a, auto& b) { return a.string() < b.string(); });
    EXPECT_EQ(entries, (std::vector<FilePath>{root / ".hidden", root / "data.bin"}));
    const auto made = FilePath::directory(folder / "a/b/c");
    EXPECT_TRUE(made.isDirectory());
    (root / "x/y").mkdir(false); // no intermediates: nothing made, nothing reported
    EXPECT_FALSE((root / "x").exists());
}

TEST(FilePath, WaitForExistenceChecksTenTimes) {
    testing::TemporaryFolder folder;
    const FilePath file(folder / "late");
    constexpr double timeout = 2.0;
    // The file is there only from the given pause to the next one (0: before the first check),
    // so each check after a pause is seen to happen; never: it does not appear.
    constexpr int never = -1;
    for (const int appearsAt : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, never}) {
        std::filesystem::remove(file.string());
        if (appearsAt == 0) {
            folder.write("late", "");
        }
        int pauses = 0;
        std::chrono::duration<double> waited{0};
        const bool found =
            file.waitForExistence(timeout, [&](std::chrono::duration<double> seconds) {
                EXPECT_DOUBLE_EQ(seconds.count(), timeout / 10);
                waited += seconds;
                ++pauses;
                std::filesystem::remove(file.string());
                if (pauses == appearsAt) {
                    folder.write("late", "");
                }
            });
        EXPECT_EQ(found, appearsAt != never) << appearsAt;
        EXPECT_EQ(pauses, appearsAt == never ? 10 : appearsAt) << appearsAt;
        EXPECT_LE(waited.count(), timeout * (1 + 1e-9)) << appearsAt;
    }
    // The plain wait sleeps, which a test does not time: a file already there is seen at once.
    folder.write("late", "");
    EXPECT_TRUE(file.waitForExistence(0));
    EXPECT_FALSE(FilePath(folder / "never").waitForExistence(0));
}

TEST(FilePath, ShellStringReplacesTheHomeFolderAsAWholeLeadingPart) {
    const auto home = FilePath::home();
    ASSERT_FALSE(home.components().empty());
    EXPECT_EQ((home / "notes.txt").shellString(), "~/notes.txt");
    EXPECT_EQ(home.shellString(), "~");
    // Not a whole component, and not leading: left as it is.
    const auto longer = home.dir() / (home.name() + "2/notes.txt");
    EXPECT_EQ(longer.shellString(), longer.string());
    const auto inside = FilePath("/srv") / home.string();
    EXPECT_EQ(inside.shellString(), inside.string());
}

TEST(FilePath, ConvertsToAndFromFileURLs) {
    testing::TemporaryFolder folder;
    const FilePath file(folder.write("a b.txt", ""));
    EXPECT_EQ(FilePath::fromURL(file.url()), file);
    EXPECT_EQ(FilePath::existingFilePath(file.url()), file);
    EXPECT_EQ(FilePath::existingFilePath(FilePath(folder / "missing").url()), std::nullopt);
    // The directory hint comes from the text, which holds no trailing "/": an existing folder
    // is not asked about, and the root is a folder.
    EXPECT_EQ(FilePath(folder.path()).url().absoluteString(), "file://" + folder.path());
    EXPECT_EQ(FilePath("/").url().absoluteString(), "file:///");
}

// The folder is made at the process's first use of it: the test is a process of its own.
TEST(FilePath, TheBackupFolderIsMadePrivateOnFirstUse) {
    testsupport::inProcessOfItsOwn([] {
        EXPECT_EQ(FilePath::tmp().string(), "/tmp");
        bool wasThere = true;
        struct stat made {};
        // Under a umask that keeps nothing back, so only the folder's own mode can make it
        // private.
        const auto firstUse = [&] {
            wasThere = FilePath("/tmp/backups").exists();
            const auto mask = umask(0);
            const auto backups = FilePath::backups();
            umask(mask);
            EXPECT_EQ(backups.string(), "/tmp/backups");
            EXPECT_TRUE(backups.isDirectory());
            lstat(backups.string().c_str(), &made);
        };
        // A /tmp of this test's own, where the folder is surely missing; else the machine's.
        if (!testing::withTmpfsAt("/tmp", firstUse)) {
            firstUse();
        }
        testing::TemporaryFolder folder;
        FilePath::setBackups(FilePath(folder / "elsewhere"));
        EXPECT_EQ(FilePath::backups(), FilePath(folder / "elsewhere"));
        EXPECT_FALSE(FilePath(folder / "elsewhere").exists()); // setting creates nothing
        if (wasThere) {
            GTEST_SKIP()
                << "/tmp/backups was there before its first use and this user cannot mount "
                   "a /tmp of the test's own: the mode it is made with is not checked";
        }
        EXPECT_TRUE(S_ISDIR(made.st_mode));
        EXPECT_EQ(made.st_mode & 07777, 0700u);
        EXPECT_EQ(made.st_uid, geteuid());
    });
}

} // namespace
} // namespace kelvara
