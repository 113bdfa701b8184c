#include "foundation/URL.hpp"

#include "TemporaryFolder.hpp"
#include "foundation/FilePath.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using Hint = URL::DirectoryHint;

TEST(URL, FromAFilePathTakesTheDirectoryHint) {
    testing::TemporaryFolder folder;
    const FilePath existingFolder(folder.path());
    const auto base = "file://" + folder.path();
    struct Case {
        FilePath path;
        Hint hint;
        std::string text;
    } cases[] = {
        {existingFolder, Hint::isDirectory, base + "/"},
        {existingFolder, Hint::notDirectory, base},
        {existingFolder, Hint::checkFileSystem, base + "/"},
        {existingFolder, Hint::inferFromPath, base}, // no trailing "/" in the path's text
        {existingFolder / "missing", Hint::isDirectory, base + "/missing/"},
        {existingFolder / "missing", Hint::checkFileSystem, base + "/missing"},
        {FilePath("/"), Hint::inferFromPath, "file:///"},
        {FilePath("/a b/50%.txt"), Hint::notDirectory, "file:///a%20b/50%25.txt"},
    };
    for (const auto& c : cases) {
        const auto url = URL::from(c.path.string(), c.hint);
        ASSERT_TRUE(url) << c.path.string();
        EXPECT_EQ(url->absoluteString(), c.text) << c.path.string();
        EXPECT_TRUE(url->isFileURL());
        EXPECT_EQ(FilePath::fromURL(*url), c.path) << c.path.string();
    }
}

TEST(URL, FromAFilePathThatIsNotTextIsNothing) {
    EXPECT_EQ(URL::from("/tmp/\xff\xfe.txt", Hint::notDirectory), std::nullopt);
    EXPECT_EQ(URL::from("/tmp/caf\xc3\xa9", Hint::notDirectory)->absoluteString(),
              "file:///tmp/caf%C3%A9");
}

} // namespace
} // namespace kelvara
