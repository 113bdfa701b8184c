#include "platform/log/SystemLog.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <gtest/gtest.h>

namespace {

// Every test process runs the main executor on the virtual clock (the test body runs on the
// main thread and moves time with advance() and runUntilIdle()) and captures the system log
// in memory instead of printing it.
class TestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        platform::runtime::MainExecutor::shared().useVirtualClock();
        platform::log::SystemLog::shared().startCapture();
    }
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new TestEnvironment);

} // namespace
