/*
 * Checks that preferredFilenameExtension maps known media types to their usual extension and gives
 * nullopt for unknown, empty or subtype-less types.
 */
#include "platform/files/ContentType.hpp"

#include <gtest/gtest.h>

namespace platform::files {
namespace {

TEST(ContentType, KnownTypesHaveTheirPreferredExtension) {
    EXPECT_EQ(preferredFilenameExtension("image/png"), "png");
    EXPECT_EQ(preferredFilenameExtension("application/pdf"), "pdf");
    EXPECT_EQ(preferredFilenameExtension("text/plain"), "txt");
}

TEST(ContentType, UnknownTypesHaveNone) {
    EXPECT_EQ(preferredFilenameExtension("application/x-made-up-type"), std::nullopt);
    EXPECT_EQ(preferredFilenameExtension(""), std::nullopt);
    // A bare top-level type with no "/subtype" part has no extension.
    EXPECT_EQ(preferredFilenameExtension("image"), std::nullopt);
}

} // namespace
} // namespace platform::files
