#include "platform/defaults/UserDefaults.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/BeforeTheTests.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// Every test process runs on the simulated desktop, installed behind the platform's seams, and
// runs the main executor on the virtual clock (the test body runs on the main thread and moves
// time with advance() and runUntilIdle()) and captures the system log in memory instead of
// printing it; the user-defaults files live in a fresh folder that is removed afterwards. The
// objects a binary's tests share for the process's life are made last (beforeTheTests).
class TestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A test's process of its own runs the test binary again (this one has threads).
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        platform::runtime::ExecutorDriver::shared().useVirtualClock();
        platform::sim::SimulatedDesktop::install();
        platform::log::SystemLog::shared().startCapture();
        std::string pattern = (std::filesystem::temp_directory_path() / "noctavo-test-XXXXXX");
        if (const char* made = mkdtemp(pattern.data())) {
            folder_ = made;
            setenv("NOCTAVO_CONFIG_DIR", made, 1);
        }
        testsupport::runWorkBeforeTheTests();
        platform::runtime::ExecutorDriver::shared().runUntilIdle();
    }
    void TearDown() override {
        // Pending settings are saved now, not at exit into a folder that is gone by then.
        platform::defaults::UserDefaults::standard().synchronize();
        std::error_code error;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, error);
    }

private:
    std::filesystem::path folder_;
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new TestEnvironment);

} // namespace
