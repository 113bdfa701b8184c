#include "platform/log/SystemLog.hpp"
#include "tests/support/Leftovers.hpp"

#include <gtest/gtest.h>

namespace {

// Many tests share one process. Each starts with an empty captured log, so that it reads only
// the lines its own work wrote, and fails when it leaves something behind for the tests after
// it: a leak shows where it is made, not as a puzzling failure somewhere later in the run.
// What it left is then put back where that can be done from outside, so the failure stays
// with the test that made it.
class LeftoverCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        platform::log::SystemLog::shared().clearCaptured();
        if (!inOwnProcess()) {
            before_ = testsupport::Leftovers::now();
        }
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (inOwnProcess()) {
            return;
        }
        const auto lines = testsupport::Leftovers::now().since(before_);
        for (const auto& line : lines) {
            ADD_FAILURE() << "left behind: " << line;
        }
        if (!lines.empty()) {
            testsupport::Leftovers::restore(before_);
        }
    }

private:
    // A test's process of its own (a death test's child) starts as the program does and ends
    // inside the test: there is nothing to compare, and nothing may be made before the test.
    static bool inOwnProcess() { return ::testing::internal::InDeathTestChild(); }

    testsupport::Leftovers before_;
};

[[maybe_unused]] const auto* const check = [] {
    auto* listener = new LeftoverCheck;
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    return listener;
}();

} // namespace
