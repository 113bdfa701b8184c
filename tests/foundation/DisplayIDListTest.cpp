/*
 * Tests displayIDList with hand-written queries that fill the span they are given and report a
 * count. The result holds the reported entries in order, and never more than the span can hold.
 */
#include "foundation/AppKitHelpers.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using platform::displays::DisplayError;
using platform::displays::DisplayID;

// A query that fills the buffer it is given and claims more entries than it holds.
TEST(DisplayIDList, ACountBeyondTheBufferIsClampedToItsCapacity) {
    // The span holds 16 entries, given the size check below, while the count claims 40. The list
    // keeps the 16 written IDs, 100 to 115, and reports no error.
    const DisplayListQuery overclaiming = [](std::span<DisplayID> buffer, uint32_t& count) {
        for (size_t i = 0; i < buffer.size(); ++i) {
            buffer[i] = static_cast<DisplayID>(100 + i);
        }
        count = 40;
        return DisplayError::success;
    };
    std::vector<std::string> reported;
    const auto ids = displayIDList(
        overclaiming, "Error: ", [&](const std::string& line) { reported.push_back(line); });
    ASSERT_EQ(ids.size(), 16u);
    EXPECT_EQ(ids.front(), 100u);
    EXPECT_EQ(ids.back(), 115u);
    EXPECT_TRUE(reported.empty());
}

TEST(DisplayIDList, ExactlyTheReportedEntriesInOrder) {
    const DisplayListQuery three = [](std::span<DisplayID> buffer, uint32_t& count) {
        buffer[0] = 7;
        buffer[1] = 3;
        buffer[2] = 9;
        count = 3;
        return DisplayError::success;
    };
    EXPECT_EQ(displayIDList(three, "Error: ", [](const std::string&) {}),
              (std::vector<DisplayID>{7, 3, 9}));
}

} // namespace
} // namespace kelvara
