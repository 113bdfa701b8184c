#include "platform/runtime/MainExecutor.hpp"

#include <gtest/gtest.h>

namespace {

// Every test process runs the main executor on the virtual clock; the test body runs on the
// main thread and moves time with advance() and runUntilIdle().
class VirtualClockEnvironment : public ::testing::Environment {
public:
    void SetUp() override { platform::runtime::MainExecutor::shared().useVirtualClock(); }
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new VirtualClockEnvironment);

} // namespace
