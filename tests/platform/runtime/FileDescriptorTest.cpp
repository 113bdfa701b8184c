#include "platform/runtime/FileDescriptor.hpp"

#include "platform/runtime/StepHook.hpp"
#include "tests/platform/runtime/AbandonedWrite.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {
namespace {

namespace fs = std::filesystem;

using testing::contentOf;

// A FIFO's reader, which learns whether a writer opened the FIFO since it came.
class FifoReader {
public:
    explicit FifoReader(const fs::path& fifo)
        : file_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    bool open() const { return bool(file_); }
    // A writer that came and went leaves a hang-up; one still there, nothing until it writes.
    bool writerCame() const {
        pollfd ready{file_.get(), POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0;
    }

private:
    FileDescriptor file_;
};

struct Opening {
    FileDescriptor file;
    int error = 0;
};

// Opens on a thread of its own. An open that still waits after 10 s fails the test: a reader
// of the FIFO at the path then lets it go on.
Opening openedWithoutWaiting(const fs::path& path, const std::function<void()>& meanwhile = {}) {
    const StepHook<WriteOpenStep> atTheLook([&](WriteOpenStep) {
        if (meanwhile) {
            meanwhile();
        }
        return 0;
    });
    auto opening = std::async(std::launch::async, [&] {
        auto file = openRegularFileForWriting(path);
        return Opening{std::move(file), errno};
    });
    if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the open of " << path << " waited";
        const FileDescriptor release(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    }
    return opening.get();
}

class OpenForWriting : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs::create_directory(folder)); }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder =
        fs::temp_directory_path() / ("open-for-writing-" + std::to_string(::getpid()));
    fs::path path = folder / "picture.png";
};

TEST_F(OpenForWriting, ARegularFileIsEmptiedAndAMissingOneMade) {
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a file", [&] { std::ofstream(path) << "old"; }},
        {"a link to a file",
         [&] {
             std::ofstream(folder / "target") << "old";
             fs::create_symlink("target", path);
         }},
        {"nothing", [] {}},
    };
    for (const auto& c : cases) {
        c.make();
        auto opening = openedWithoutWaiting(path);
        ASSERT_TRUE(opening.file) << c.what << ": " << std::strerror(opening.error);
        ASSERT_EQ(::write(opening.file.get(), "new", 3), 3) << c.what;
        EXPECT_EQ(contentOf(path), "new") << c.what;
        fs::remove(path);
        fs::remove(folder / "target");
    }
}

// A FIFO (with a reader or none), a device or a folder at the path is refused, not a regular
// file, before anything opens it: the FIFO's reader never sees a writer.
TEST_F(OpenForWriting, WhatIsNotARegularFileIsRefusedBeforeItIsOpened) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const FifoReader reader(path);
    ASSERT_TRUE(reader.open());
    const fs::path lone = folder / "lone.png", inner = folder / "folder.png";
    ASSERT_EQ(::mkfifo(lone.c_str(), 0600), 0);
    ASSERT_TRUE(fs::create_directory(inner));
    for (const auto& refused : {path, lone, fs::path("/dev/null"), inner}) {
        const auto opening = openedWithoutWaiting(refused);
        EXPECT_FALSE(opening.file) << refused;
        EXPECT_EQ(opening.error, EINVAL) << refused;
    }
    EXPECT_FALSE(reader.writerCame());
    EXPECT_TRUE(fs::is_fifo(path));
    EXPECT_TRUE(fs::is_fifo(lone));
    EXPECT_TRUE(fs::is_directory(inner));
}

// A FIFO that takes the file's place after the look at the path is neither waited on for a
// reader nor kept to be written to, and stays where it is.
TEST_F(OpenForWriting, AFifoTakingTheFilesPlaceMeanwhileIsNeitherWaitedOnNorKept) {
    for (const bool fileAtFirst : {true, false}) {
        for (const bool withReader : {false, true}) {
            const auto what = std::string(fileAtFirst ? "a file" : "nothing") + " at first, " +
                              (withReader ? "a reader" : "no reader");
            if (fileAtFirst) {
                std::ofstream(path) << "old";
            }
            std::optional<FifoReader> reader;
            const auto opening = openedWithoutWaiting(path, [&] {
                fs::remove(path);
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                if (withReader) {
                    reader.emplace(path);
                }
            });
            EXPECT_FALSE(opening.file) << what;
            EXPECT_EQ(opening.error, withReader ? EINVAL : ENXIO) << what;
            EXPECT_TRUE(fs::is_fifo(path)) << what;
            fs::remove(path);
        }
    }
}

} // namespace
} // namespace platform::runtime
