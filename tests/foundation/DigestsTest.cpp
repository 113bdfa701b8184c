#include "foundation/Digests.hpp"

#include "tests/foundation/TemporaryFolder.hpp"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kelvara {
namespace {

Data bytesOf(std::string_view text) {
    return Data(text.begin(), text.end());
}

TEST(Digests, AgreeWithThePublishedVectors) {
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    struct Case {
        std::string text, sha1, sha256;
    } cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {twoBlocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sha1(c.text), c.sha1) << c.text;
        EXPECT_EQ(sha256(bytesOf(c.text)), c.sha256) << c.text;
    }
}

TEST(Digests, NonAsciiTextIsHashedAsUtf8) {
    // SHA-1 of the two bytes C3 A9, the UTF-8 form of "é".
    EXPECT_EQ(sha1("\u00e9"), "bf15be717ac1b080b4f1c456692825891ff5073d");
}

// Opens the FIFO for writing a second from now, unless `done` comes first: a reader blocked in
// its open then goes on (and reads an empty file) instead of waiting for ever.
class FifoRescue {
public:
    explicit FifoRescue(std::string fifo)
        : thread_([this, fifo = std::move(fifo)] {
              if (done_.get_future().wait_for(std::chrono::seconds(1)) ==
                  std::future_status::timeout) {
                  ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
              }
          }) {}
    ~FifoRescue() {
        done_.set_value();
        thread_.join();
    }

private:
    std::promise<void> done_;
    std::thread thread_;
};

// Only a regular file in its own place has a digest: a link is not followed (not even to a
// device that never ends), and nothing waits for a FIFO's writer.
TEST(FileSha256, OnlyARegularFileItselfHasADigest) {
    const testing::TemporaryFolder folder;
    folder.write("empty", "");
    folder.write("abc", "abc");
    std::filesystem::create_symlink(folder / "abc", folder / "link");
    std::filesystem::create_symlink("/dev/zero", folder / "zeros");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const FifoRescue rescue(folder / "fifo");
    const struct Case {
        std::string path;
        std::optional<std::string> digest;
    } cases[] = {
        {folder / "empty", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {folder / "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {folder / "missing", std::nullopt},
        {folder.path(), std::nullopt},
        {folder / "link", std::nullopt},
        {folder / "fifo", std::nullopt},
        {"/dev/null", std::nullopt},
        {folder / "zeros", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileSha256(c.path), c.digest) << c.path;
    }
}

// The peak of this process's resident memory, in kibibytes, since the last reset.
std::optional<long> peakResidentKiB(bool reset) {
    if (reset && !std::ofstream("/proc/self/clear_refs").write("5", 1)) {
        return std::nullopt;
    }
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return std::nullopt;
}

// A large file is hashed a piece at a time: the memory it takes does not grow with the file.
TEST(FileSha256, HashesALargeFileInPiecesOfFixedSize) {
    const testing::TemporaryFolder folder;
    const auto path = folder / "large";
    constexpr off_t size = 128 << 20;
    ASSERT_EQ(::truncate(folder.write("large", "").c_str(), size), 0); // zeros, without a disk
    const auto before = peakResidentKiB(true);
    if (!before) {
        GTEST_SKIP() << "this system cannot reset or report a process's peak memory";
    }
    EXPECT_EQ(fileSha256(path), "254bcc3fc4f27172636df4bf32de9f107f620d559b20d760197e452b97453917");
    EXPECT_LT(*peakResidentKiB(false) - *before, 32 << 10) << "KiB more at the peak";
}

} // namespace
} // namespace kelvara
