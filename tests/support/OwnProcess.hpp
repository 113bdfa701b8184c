#pragma once

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// Runs the body in a child process of its own, for a test of what a process does once in its
// life (a first use, a value read once, a timer that outlives every test). The body's failures
// are reported by the child; the test fails when the child does not end well.
inline void inProcessOfItsOwn(const std::function<void()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace testsupport
