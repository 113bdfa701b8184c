#include "platform/runtime/WriteWithin.hpp"

#include "platform/runtime/FileDescriptor.hpp"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace platform::runtime {
namespace {

using namespace std::chrono_literals;

// A pipe of one page: the test's two ends.
struct SmallPipe {
    FileDescriptor reading, writing;
    std::size_t size = 0;

    SmallPipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        reading = FileDescriptor(ends[0]);
        writing = FileDescriptor(ends[1]);
        size = static_cast<std::size_t>(::fcntl(ends[1], F_SETPIPE_SZ, 1));
    }
};

// Nobody reads: the pipe takes what fits, and the write ends by its deadline, not with a reader.
TEST(WriteWithin, AFullPipeTakesWhatFitsAndTheWriteEndsByItsDeadline) {
    SmallPipe pipe;
    const std::string text(3 * pipe.size, 'x');
    EXPECT_EQ(writeWithin(pipe.writing.get(), text, std::chrono::steady_clock::now() + 50ms),
              pipe.size);
    EXPECT_EQ(writeWithin(pipe.writing.get(), text, std::chrono::steady_clock::now()), 0u)
        << "a pipe already full";
}

// A reader that reads as it goes gets the whole text, many times the pipe's size, in order.
TEST(WriteWithin, AReaderThatReadsGetsTheWholeText) {
    SmallPipe pipe;
    std::string text;
    for (int i = 0; text.size() < 8 * pipe.size; ++i) {
        text += std::to_string(i) + "\n";
    }
    std::string read;
    std::thread reader([&] {
        char buffer[1000];
        for (ssize_t got; read.size() < text.size() &&
                          (got = ::read(pipe.reading.get(), buffer, sizeof buffer)) > 0;) {
            read.append(buffer, static_cast<std::size_t>(got));
        }
    });
    EXPECT_EQ(writeWithin(pipe.writing.get(), text, std::chrono::steady_clock::now() + 20s),
              text.size());
    pipe.writing.close(); // the reader's end of the file, should the text fall short
    reader.join();
    EXPECT_EQ(read, text);
}

} // namespace
} // namespace platform::runtime
