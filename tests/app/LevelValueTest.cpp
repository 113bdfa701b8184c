#include "app/ApplicationState.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace noctavo {
namespace {

// A level reads in `state` as it was set, and reads back as the very same float.
TEST(LevelValue, WritesTheFloatsShortestDecimal) {
    struct Case {
        float level;
        const char* written;
    };
    for (const Case c : {Case{0.47f, "0.47"}, Case{0.2f, "0.2"}, Case{1.0f, "1.0"},
                         Case{0.0f, "0.0"}, Case{0.30000001f, "0.3"}, Case{1e-7f, "1e-07"}}) {
        const auto json = levelValue(c.level);
        EXPECT_EQ(json.dump(), c.written) << c.level;
        EXPECT_EQ(nlohmann::json::parse(json.dump()).get<float>(), c.level) << c.written;
    }
    EXPECT_TRUE(levelValue(std::numeric_limits<float>::quiet_NaN()).is_null());
    EXPECT_TRUE(levelValue(std::numeric_limits<float>::infinity()).is_null());
}

} // namespace
} // namespace noctavo
