#include "foundation/Digests.hpp"

#include "tests/foundation/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

Data bytesOf(std::string_view text) {
    return Data(text.begin(), text.end());
}

TEST(Digests, AgreeWithThePublishedVectors) {
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    struct Case {
        std::string text, sha1, sha256;
    } cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {twoBlocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sha1(c.text), c.sha1) << c.text;
        EXPECT_EQ(sha256(bytesOf(c.text)), c.sha256) << c.text;
    }
}

TEST(Digests, NonAsciiTextIsHashedAsUtf8) {
    // SHA-1 of the two bytes C3 A9, the UTF-8 form of "é".
    EXPECT_EQ(sha1("\u00e9"), "bf15be717ac1b080b4f1c456692825891ff5073d");
}

TEST(FileSha256, ReadsTheWholeFileOrNothing) {
    const testing::TemporaryFolder folder;
    folder.write("empty", "");
    folder.write("abc", "abc");
    EXPECT_EQ(fileSha256(folder / "empty"), sha256(Data{}));
    EXPECT_EQ(fileSha256(folder / "abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(fileSha256(folder / "missing"), std::nullopt);
    EXPECT_EQ(fileSha256(folder.path()), std::nullopt);
}

} // namespace
} // namespace kelvara
