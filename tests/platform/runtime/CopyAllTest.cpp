#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/StepHook.hpp"
#include "tests/platform/runtime/AbandonedWrite.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::runtime {
namespace {

using testing::contentOf;

class CopyAllTest : public testing::HeldFolderTest {};

// Bytes that differ from one place to the next, so that a part copied twice or skipped shows.
std::string varied(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i + seed) * 2654435761u >> 24);
    }
    return bytes;
}

// The file's bytes: runs of bytes written at their offsets, zeros in between (holes, never
// written, where the file system keeps them so) up to its size.
struct Content {
    std::size_t size;
    std::vector<std::pair<std::size_t, std::string>> written;

    std::string bytes() const {
        std::string all(size, '\0');
        for (const auto& [at, run] : written) {
            all.replace(at, run.size(), run);
        }
        return all;
    }
    bool writeTo(int file) const {
        bool done = ::ftruncate(file, static_cast<off_t>(size)) == 0;
        for (const auto& [at, run] : written) {
            done = done && ::pwrite(file, run.data(), run.size(), static_cast<off_t>(at)) ==
                               static_cast<ssize_t>(run.size());
        }
        return done;
    }
};

// A file's bytes are copied whole, larger than any one buffer or sparse: by the kernel's own copy
// between two files of one file system, and by reads and writes where it refuses one (from a
// memory file, which lies on a file system of its own).
TEST_F(CopyAllTest, AFilesBytesAreCopiedWhole) {
    constexpr std::size_t kibibyte = 1 << 10;
    const struct {
        const char* what;
        Content content;
    } contents[] = {
        {"larger than a buffer", {300 * kibibyte + 5, {{0, varied(300 * kibibyte + 5, 1)}}}},
        {"sparse",
         {1000 * kibibyte + 3,
          {{0, varied(4096, 2)},
           {500 * kibibyte + 7, varied(70000, 3)},
           {1000 * kibibyte, "end"}}}},
    };
    const struct {
        const char* what;
        int (*open)(int folder);
    } sources[] = {
        {"a file beside",
         [](int folder) {
             return ::openat(folder, "source", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
         }},
        {"a memory file", [](int) { return ::memfd_create("source", MFD_CLOEXEC); }},
    };
    for (const auto& source : sources) {
        for (const auto& c : contents) {
            const auto what = std::string(c.what) + ", from " + source.what;
            const FileDescriptor from(source.open(descriptor.get()));
            ASSERT_TRUE(from) << what;
            ASSERT_TRUE(c.content.writeTo(from.get())) << what;
            ASSERT_EQ(::lseek(from.get(), 0, SEEK_SET), 0) << what;
            {
                const FileDescriptor to(::openat(descriptor.get(), "copy",
                                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
                ASSERT_TRUE(to) << what;
                EXPECT_TRUE(copyAll(from.get(), to.get())) << what;
            }
            const auto copied = openRegularFile(descriptor.get(), "copy");
            EXPECT_TRUE(readAll(copied.get(), c.content.size) == c.content.bytes()) << what;
            std::filesystem::remove(folder / "copy");
            std::filesystem::remove(folder / "source");
        }
    }
}

// A file whose size says nothing of its bytes, made as it is read, is copied whole all the same.
TEST_F(CopyAllTest, AFileOfBytesMadeAsItIsReadIsCopied) {
    const auto from = openRegularFile(AT_FDCWD, "/proc/self/status");
    ASSERT_TRUE(from);
    {
        const FileDescriptor to(
            ::openat(descriptor.get(), "copy", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        ASSERT_TRUE(to);
        EXPECT_TRUE(copyAll(from.get(), to.get()));
    }
    EXPECT_TRUE(contentOf(folder / "copy").starts_with("Name:"));
}

// The kernel's own copy of no more than `most` of the bytes a call asks for, as a file system
// may copy fewer than asked.
ssize_t copyAtMost(const KernelCopyCall& call, std::size_t most) {
    return ::copy_file_range(call.from, nullptr, call.to, nullptr, std::min(call.length, most), 0);
}

ssize_t failWith(int error) {
    errno = error;
    return -1;
}

// However the kernel's copy answers, what is left of a file is appended whole, each byte once,
// on from where the kernel stopped: fewer bytes than asked at each call, an interruption,
// nothing at all at once (a file that says it is empty while its bytes are made as it is read),
// a refusal part way. An error part way fails the copy there, with nothing more written.
TEST_F(CopyAllTest, EachAnswerOfTheKernelsCopyIsTakenForWhatItSays) {
    constexpr std::size_t part = 4099;
    constexpr std::size_t read = 1000; // of the source before the copy
    const std::string head = "already written";
    const auto bytes = varied(300 * 1024 + 5, 4);
    const auto rest = bytes.size() - read;
    const struct {
        const char* what;
        ssize_t (*answer)(int call, const KernelCopyCall&); // calls counted from 1
        std::size_t byKernel;                               // of the bytes appended
        int error;                                          // 0: all of them are appended
    } cases[] = {
        {"fewer bytes than asked", [](int, const KernelCopyCall& c) { return copyAtMost(c, part); },
         rest, 0},
        {"interrupted at once",
         [](int call, const KernelCopyCall& c) {
             return call == 1 ? failWith(EINTR) : copyAtMost(c, part);
         },
         rest, 0},
        {"nothing at once",
         [](int call, const KernelCopyCall& c) {
             return call == 1 ? ssize_t{0} : copyAtMost(c, part);
         },
         0, 0},
        {"refused part way",
         [](int call, const KernelCopyCall& c) {
             return call == 3 ? failWith(EXDEV) : copyAtMost(c, part);
         },
         2 * part, 0},
        {"failing part way",
         [](int call, const KernelCopyCall& c) {
             return call == 3 ? failWith(EIO) : copyAtMost(c, part);
         },
         2 * part, EIO},
    };
    for (const auto& c : cases) {
        const FileDescriptor from(
            ::openat(descriptor.get(), "source", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        ASSERT_TRUE(from && writeAll(from.get(), bytes)) << c.what;
        ASSERT_EQ(::lseek(from.get(), read, SEEK_SET), static_cast<off_t>(read)) << c.what;
        const FileDescriptor to(
            ::openat(descriptor.get(), "copy", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        ASSERT_TRUE(to && writeAll(to.get(), head)) << c.what;
        int calls = 0;
        std::size_t byKernel = 0;
        const StepHook<KernelCopyCall, std::optional<ssize_t>> kernel(
            [&](const KernelCopyCall& call) -> std::optional<ssize_t> {
                const auto answer = c.answer(++calls, call);
                byKernel += answer > 0 ? static_cast<std::size_t>(answer) : 0;
                return answer;
            });
        const bool copied = copyAll(from.get(), to.get());
        EXPECT_EQ(copied ? 0 : errno, c.error) << c.what;
        EXPECT_EQ(byKernel, c.byKernel) << c.what;
        const auto appended = c.error == 0 ? bytes.substr(read) : bytes.substr(read, c.byKernel);
        const auto copy = openRegularFile(descriptor.get(), "copy");
        EXPECT_TRUE(readAll(copy.get(), bytes.size()) == head + appended) << c.what;
        std::filesystem::remove(folder / "copy");
        std::filesystem::remove(folder / "source");
    }
}

} // namespace
} // namespace platform::runtime
