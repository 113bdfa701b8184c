/*
 * Tests the extended-attribute wrappers on a file in a temporary folder. Names are passed without
 * a prefix and stored under "user.", values are raw bytes, and failures throw PosixCallError with
 * the errno as code and its errnoText as what().
 */
#include "foundation/ExtendedAttributes.hpp"

#include "TemporaryFolder.hpp"
#include "foundation/ErrnoText.hpp"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/xattr.h>

namespace kelvara {
namespace {

Data bytes(std::string_view text) {
    return Data(text.begin(), text.end());
}

// A file in a folder whose file system keeps user attributes; the test skips where it has none.
class ExtendedAttributesTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    std::string file = folder.write("notes.txt", "content");

    // A probe write that fails with ENOTSUP skips the test, while other failures go on. The probe
    // is removed so that the file starts with no attributes, as the listing test needs.
    void SetUp() override {
        if (setxattr(file.c_str(), "user.probe", "", 0, 0) != 0 && errno == ENOTSUP) {
            GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
        }
        removexattr(file.c_str(), "user.probe");
    }

    // The operation must throw a PosixCallError whose code and text match; returning normally is
    // recorded as a failure.
    template <class Operation>
    void expectPosixError(int code, Operation operation) {
        try {
            operation();
            ADD_FAILURE() << "no error, expected " << errnoText(code);
        } catch (const PosixCallError& error) {
            EXPECT_EQ(error.code(), code);
            EXPECT_EQ(std::string(error.what()), errnoText(code));
        }
    }
};

TEST_F(ExtendedAttributesTest, AWrittenValueReadsBackAndIsListed) {
    setExtendedAttribute(file, bytes("abc"), "color");
    EXPECT_EQ(extendedAttribute(file, "color"), bytes("abc"));
    EXPECT_EQ(listExtendedAttributes(file), std::vector<std::string>{"color"});
    // Stored in the user namespace, as other tools see it.
    char raw[8] = {};
    // getxattr returns the value's length, 3 for "abc", and the 8-byte buffer is large enough for
    // it.
    EXPECT_EQ(getxattr(file.c_str(), "user.color", raw, sizeof raw), 3);
}

// A zero-length value reads back empty, zero bytes inside a value survive, and setting an existing
// name replaces its value.
TEST_F(ExtendedAttributesTest, EmptyAndBinaryValuesKeepTheirBytes) {
    setExtendedAttribute(file, Data{}, "empty");
    EXPECT_EQ(extendedAttribute(file, "empty"), Data{});
    const Data binary{0, 1, 0, 255};
    setExtendedAttribute(file, binary, "binary");
    EXPECT_EQ(extendedAttribute(file, "binary"), binary);
    setExtendedAttribute(file, bytes("replaced"), "binary");
    EXPECT_EQ(extendedAttribute(file, "binary"), bytes("replaced"));
}

TEST_F(ExtendedAttributesTest, FailuresCarryTheErrorNumberAndItsText) {
    // A missing attribute gives ENODATA and a missing file gives ENOENT. The second removal of
    // "once" also gives ENODATA.
    expectPosixError(ENODATA, [&] { extendedAttribute(file, "absent"); });
    expectPosixError(ENOENT, [&] { extendedAttribute(folder / "missing", "color"); });
    expectPosixError(ENOENT, [&] { listExtendedAttributes(folder / "missing"); });
    setExtendedAttribute(file, bytes("x"), "once");
    removeExtendedAttribute(file, "once");
    expectPosixError(ENODATA, [&] { removeExtendedAttribute(file, "once"); });
}

TEST_F(ExtendedAttributesTest, AFileWithoutAttributesListsNone) {
    EXPECT_TRUE(listExtendedAttributes(file).empty());
    setExtendedAttribute(file, bytes("1"), "a");
    setExtendedAttribute(file, bytes("2"), "b");
    auto names = listExtendedAttributes(file);
    // The names are sorted before comparing, so the test does not depend on the order in which
    // they are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

} // namespace
} // namespace kelvara
