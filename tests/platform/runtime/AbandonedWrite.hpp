#pragma once

#include "platform/runtime/ReplacingFile.hpp"
#include "platform/runtime/StepHook.hpp"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::runtime::testing {

inline std::string contentOf(const std::filesystem::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// A private folder of the test's own, held open, removed with all it holds.
class HeldFolderTest : public ::testing::Test {
protected:
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("held-folder-" + std::to_string(::getpid()));
    FileDescriptor descriptor;

    void SetUp() override {
        std::filesystem::remove_all(folder);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        descriptor = FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(descriptor);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// What a replacing write of `name` leaves in the folder when its process dies in the middle
// of it: a child process begins the write and ends without finishing it. Returns the name of
// the file left behind (empty when the child could not leave one).
inline std::string abandonedWrite(const std::filesystem::path& folder, const std::string& name) {
    const auto before = namesIn(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        auto file = ReplacingFile::create(dir, name);
        if (file && file->write("the first half of")) {
            ::_exit(0); // no destructor runs: the file stays as a crash leaves it
        }
        ::_exit(1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0) {
        return {};
    }
    for (const auto& entry : namesIn(folder)) {
        if (before.count(entry) == 0) {
            return entry;
        }
    }
    return {};
}

// Runs the work in a child process that ends at the step, as a kill there would end it: no
// destructor runs and nothing is given back. Every other step is answered `elsewhere` (an error
// that fails a step able to fail). True when the child reached the step.
template <typename Step>
bool endedAt(Step at, const std::function<void()>& work, int elsewhere = 0) {
    const pid_t child = ::fork();
    if (child == 0) {
        const StepHook<Step> end([at, elsewhere](Step step) {
            if (step == at) {
                ::_exit(0);
            }
            return elsewhere;
        });
        try {
            work();
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace platform::runtime::testing
