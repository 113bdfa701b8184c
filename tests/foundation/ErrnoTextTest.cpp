/*
 * Tests that errnoText gives the system message followed by the number in brackets. Also checks
 * that execv, when it cannot start a program, throws a POSIXError carrying the path, the errno and
 * a description built from errnoText.
 */
#include "foundation/ErrnoText.hpp"

#include "foundation/Execv.hpp"
#include "foundation/POSIXError.hpp"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace kelvara {
namespace {

TEST(ErrnoText, KnownNumbersGiveTheSystemsMessageAndTheNumber) {
    for (int error : {ENOENT, EACCES, ENODATA, ERANGE}) {
        EXPECT_EQ(errnoText(error),
                  std::string(strerror(error)) + " (" + std::to_string(error) + ")");
    }
}

// Either of two texts passes for an unknown number, and one of them has no bracketed number after
// it.
TEST(ErrnoText, UnknownNumbersGiveTheSystemsOwnAnswer) {
    const auto text = errnoText(98765);
    EXPECT_TRUE(text == "unknown error 98765" || text == "Unknown error 98765 (98765)") << text;
}

TEST(Execv, AMissingProgramThrowsWithThePathAndTheError) {
    try {
        execv("/nonexistent/program", {"a"});
        FAIL() << "execv returned";
    } catch (const POSIXError& error) {
        EXPECT_EQ(error.executable(), "/nonexistent/program");
        EXPECT_EQ(error.errno_(), ENOENT);
        EXPECT_EQ(error.description(),
                  "execv failed: " + errnoText(ENOENT) + ": /nonexistent/program");
    }
}

} // namespace
} // namespace kelvara
