#include "platform/defaults/UserDefaults.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/BeforeTheTests.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// What a test process writes outside the desktop lives in one fresh folder of its own, removed
// at its end: the settings (NOCTAVO_CONFIG_DIR), temporary files (TMPDIR, which
// ::testing::TempDir and the library's temporary folder follow) and the message ports
// (XDG_RUNTIME_DIR). Test processes running side by side, such as a binary run whole beside
// the same binary shuffled, then share no file. A test's process of its own makes its folder
// inside the folder of the process that started it, which removes it even when the child
// ends without tearing down.
class ProcessFolder {
public:
    static constexpr const char* variable = "NOCTAVO_TEST_FOLDER";

    ProcessFolder() {
        const char* parent = std::getenv(variable);
        const fs::path base = parent && *parent ? fs::path(parent) : fs::temp_directory_path();
        std::string pattern = base / "noctavo-test-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            return;
        }
        root_ = pattern;
        ::setenv(variable, root_.c_str(), 1);
        ::setenv("NOCTAVO_CONFIG_DIR", made("settings").c_str(), 1);
        ::setenv("TMPDIR", made("tmp").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", made("run").c_str(), 1);
    }
    ~ProcessFolder() {
        std::error_code error;
        if (!root_.empty())
            fs::remove_all(root_, error);
    }

private:
    // A folder inside the root, private to the user as the ones it stands for are.
    std::string made(const char* name) const {
        const auto path = root_ / name;
        ::mkdir(path.c_str(), 0700);
        return path;
    }

    fs::path root_;
};

// Every test process runs on the simulated desktop, installed behind the platform's seams, and
// runs the main executor on the virtual clock (the test body runs on the main thread and moves
// time with advance() and runUntilIdle()) and captures the system log in memory instead of
// printing it; its files live in a folder of its own (ProcessFolder). The objects a binary's
// tests share for the process's life are made last (beforeTheTests).
class TestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A test's process of its own runs the test binary again (this one has threads).
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        platform::runtime::ExecutorDriver::shared().useVirtualClock();
        platform::sim::SimulatedDesktop::install();
        platform::log::SystemLog::shared().startCapture();
        folder_.emplace();
        testsupport::runWorkBeforeTheTests();
        platform::runtime::ExecutorDriver::shared().runUntilIdle();
    }
    void TearDown() override {
        // Pending settings are saved now, not at exit into a folder that is gone by then.
        platform::defaults::UserDefaults::standard().synchronize();
        folder_.reset();
    }

private:
    std::optional<ProcessFolder> folder_;
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new TestEnvironment);

} // namespace
