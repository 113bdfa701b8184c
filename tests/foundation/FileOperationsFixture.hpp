#pragma once

#include "PrivateMount.hpp"
#include "TemporaryFolder.hpp"
#include "foundation/FileOperations.hpp"
#include "platform/runtime/AsideName.hpp"
#include "tests/platform/runtime/AbandonedWrite.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kelvara {

// `copy` or `move`: from where, to where, and whether it may replace what stands there.
using Transfer = FilePath (*)(const FilePath&, const FilePath&, bool);

// Each transfer with its name, for a case that holds for both.
struct NamedTransfer {
    const char* what;
    Transfer transfer;
};
inline const NamedTransfer copyAndMove[] = {{"copy", copy}, {"move", move}};

// A folder of the test's own with a private backup folder in it, set as the backup folder.
class FileOperationsFixture : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    FilePath backups{folder / "backups"};

    void SetUp() override { FilePath::setBackups(privateFolder(backups)); }
    void emptyBackups() {
        rm(backups);
        privateFolder(backups);
    }
    FilePath write(const std::string& name, const std::string& content) {
        return FilePath(folder.write(name, content));
    }
    // A folder of this user's alone, as the backup folder must be, whatever the umask.
    static FilePath privateFolder(const FilePath& path) {
        ::mkdir(path.string().c_str(), 0700);
        return path;
    }
    // Runs the body with a folder on another file system than the test's folder: a tmpfs of the
    // test's own, else the machine's shared-memory folder, usually a tmpfs. False, the body not
    // run, when neither is another file system.
    bool onAnotherFileSystem(const std::function<void(const FilePath& other)>& body) {
        const auto mountPoint = FilePath::directory(folder / "other");
        if (testing::withTmpfsAt(mountPoint.string(), [&] { body(mountPoint); })) {
            return true;
        }
        const testing::TemporaryFolder shared("/dev/shm");
        struct stat here {
        }, there{};
        if (shared.path().empty() || stat(folder.path().c_str(), &here) != 0 ||
            stat(shared.path().c_str(), &there) != 0 || here.st_dev == there.st_dev) {
            return false;
        }
        body(FilePath(shared.path()));
        return true;
    }
};

inline constexpr const char* noSecondFileSystem =
    "no second file system: this user cannot mount a tmpfs, and /dev/shm is missing or on the "
    "temporary folder's file system";

// Every entry below the root, its path relative to the root and, for a file, its content; for
// a link, where it points, relative to the root.
inline std::vector<std::string> treeOf(const std::string& root) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto relative = entry.path().lexically_relative(root).string();
        if (entry.is_symlink()) {
            const auto to = std::filesystem::read_symlink(entry.path()).lexically_relative(root);
            entries.push_back(relative + " -> " + to.string());
        } else {
            entries.push_back(entry.is_directory()
                                  ? relative + "/"
                                  : relative + " " + testing::readFile(entry.path()));
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The entries of a folder that a move took an item aside into and left there.
inline std::vector<FilePath> asideIn(const FilePath& folder, const std::string& name) {
    std::vector<FilePath> found;
    for (const auto& entry : platform::runtime::testing::namesIn(folder.string())) {
        if (platform::runtime::besideKind(entry, name) == platform::runtime::Beside::aside) {
            found.push_back(folder / entry / name);
        }
    }
    return found;
}

} // namespace kelvara
