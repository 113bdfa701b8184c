/*
 * Checks that URL::from turns a file path and a directory hint into a file URL. The hint decides
 * the trailing slash, the path text is percent-encoded, and FilePath::fromURL gives back a path
 * equal to the input. Paths whose bytes are not UTF-8 give no URL.
 */
#include "foundation/URL.hpp"

#include "TemporaryFolder.hpp"
#include "foundation/FilePath.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using Hint = URL::DirectoryHint;

TEST(URL, FromAFilePathTakesTheDirectoryHint) {
    testing::TemporaryFolder folder;
    const auto base = "file://" + folder.path();
    // The hint alone says whether the URL names a folder, whatever the text ends in.
    struct Case {
        std::string path;
        Hint hint;
        std::string text;
    } cases[] = {
        {folder.path(), Hint::isDirectory, base + "/"},
        {folder.path(), Hint::notDirectory, base},
        {folder.path() + "/", Hint::notDirectory, base},
        {folder.path() + "//", Hint::notDirectory, base},
        {folder.path(), Hint::checkFileSystem, base + "/"},
        {folder.path(), Hint::inferFromPath, base}, // no trailing "/" in the path's text
        {folder.path() + "/", Hint::inferFromPath, base + "/"},
        {folder / "missing", Hint::isDirectory, base + "/missing/"},
        {folder / "missing", Hint::checkFileSystem, base + "/missing"},
        {folder / "missing/", Hint::checkFileSystem, base + "/missing"},
        {"/data/reports/", Hint::notDirectory, "file:///data/reports"},
        {"/data/reports/", Hint::inferFromPath, "file:///data/reports/"},
        {"/", Hint::inferFromPath, "file:///"},
        {"/", Hint::notDirectory, "file:///"}, // the root has no name to end in
        {"/a b/50%.txt", Hint::notDirectory, "file:///a%20b/50%25.txt"},
    };
    for (const auto& c : cases) {
        const auto url = URL::from(c.path, c.hint);
        ASSERT_TRUE(url) << c.path;
        EXPECT_EQ(url->absoluteString(), c.text) << c.path << " " << static_cast<int>(c.hint);
        EXPECT_TRUE(url->isFileURL());
        // The round trip is compared as FilePath, so it holds for rows whose slashes differ in the
        // URL text.
        EXPECT_EQ(FilePath::fromURL(*url), FilePath(c.path)) << c.path;
    }
}

TEST(URL, FromAFilePathThatIsNotTextIsNothing) {
    // Bytes FF FE are not UTF-8, so no URL is made. The valid two-byte "é" is percent-encoded byte
    // by byte.
    EXPECT_EQ(URL::from("/tmp/\xff\xfe.txt", Hint::notDirectory), std::nullopt);
    EXPECT_EQ(URL::from("/tmp/caf\xc3\xa9", Hint::notDirectory)->absoluteString(),
              "file:///tmp/caf%C3%A9");
}

} // namespace
} // namespace kelvara
