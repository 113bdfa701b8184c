#include "platform/ipc/MessagePort.hpp"
#include "tests/support/EnvironmentVariable.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::ipc {
namespace {

namespace fs = std::filesystem;

// The message ports live in a folder of the runtime folder that is this user's alone: made so
// when missing, and refused, as it is, when anyone else may reach into it or it is a link.
TEST(PortFolderTest, IsTakenOnlyWhileThisUsersAlone) {
    const std::string runtime =
        fs::temp_directory_path() / ("port-folder-" + std::to_string(::getpid()));
    const auto folder = runtime + "/kelvara-ports";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    const testsupport::EnvironmentVariable variable("XDG_RUNTIME_DIR", runtime);
    const auto modeOf = [&] {
        struct stat info {};
        return ::lstat(folder.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    };

    EXPECT_EQ(portSocketPath("a"), folder + "/a");
    EXPECT_EQ(modeOf(), 0700u);
    ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
    EXPECT_EQ(portSocketPath("a"), std::nullopt);
    EXPECT_EQ(modeOf(), 0750u);
    fs::rename(folder, runtime + "/private");
    ASSERT_EQ(::chmod((runtime + "/private").c_str(), 0700), 0);
    fs::create_directory_symlink(runtime + "/private", folder);
    EXPECT_EQ(portSocketPath("a"), std::nullopt);
    fs::remove_all(runtime);
}

} // namespace
} // namespace platform::ipc
