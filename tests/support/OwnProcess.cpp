#include "tests/support/OwnProcess.hpp"

#include "platform/defaults/UserDefaults.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Runs the body with its results taken aside, writes each of them to standard error, and
// ends the process: with status 1 after a failure, else 0.
[[noreturn]] void runAndExit(const std::function<void()>& body) {
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        body();
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        const auto& result = results.GetTestPartResult(i);
        std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                     result.line_number(), result.message());
        failed |= result.failed();
    }
    // The process ends inside the test, so the test environment's own end never comes: the
    // settings folder it made for this process goes here, once nothing is left to save.
    auto& store = platform::defaults::UserDefaults::standard();
    store.synchronize();
    std::error_code ignored;
    std::filesystem::remove_all(platform::defaults::UserDefaults::configurationFolder(), ignored);
    std::exit(failed ? 1 : 0);
}

} // namespace

void inProcessOfItsOwn(const std::function<void()>& body) {
    EXPECT_EXIT(runAndExit(body), ::testing::ExitedWithCode(0), "");
}

} // namespace testsupport
