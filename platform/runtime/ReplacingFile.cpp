/*
 * Writes new content under a scrap name beside the target and renames it onto the target in one
 * step, so a reader sees either the old file or the whole new one. `create` makes and claims the
 * scrap file, and `write`, `writeFrom` and `takePermissionsOf` fill it. `putInPlace` syncs when
 * asked, renames, then closes. The destructor unlinks any scrap file never placed. `replaceFile`
 * runs that sequence for one buffer, by folder descriptor or by path.
 */
#include "platform/runtime/ReplacingFile.hpp"

#include "platform/runtime/MadeBeside.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::runtime {
namespace {

// Bound on fresh scrap names tried; when each one collides or cannot be claimed, `create` fails
// with EEXIST.
constexpr int attempts = 100;

} // namespace

std::optional<ReplacingFile> ReplacingFile::create(int folder, std::string_view name) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        auto temporary = nameBeside(name, Beside::scrap);
        FileDescriptor file(::openat(folder, temporary.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                     S_IRUSR | S_IWUSR));
        // EEXIST only means the scrap name is taken, so the next pass draws a new one; any other
        // open error ends the attempt.
        if (!file && errno == EEXIST) {
            continue;
        }
        if (!file) {
            return std::nullopt;
        }
        if (!claimMade(file)) {
            continue; // a cleaner removes it
        }
        ReplacingFile made(folder, std::string(name), std::move(temporary), std::move(file));
        // The mode given to openat is narrowed by the umask, so fchmod sets 0600 exactly; on
        // failure, `made` going out of scope unlinks the scrap file.
        if (::fchmod(made.file_.get(), S_IRUSR | S_IWUSR) != 0) {
            return std::nullopt;
        }
        return made;
    }
    errno = EEXIST;
    return std::nullopt;
}

ReplacingFile::ReplacingFile(int folder, std::string name, std::string temporary,
                             FileDescriptor file)
    : folder_(folder), name_(std::move(name)), temporary_(std::move(temporary)),
      file_(std::move(file)) {}

// Emptying the moved-from `temporary_` keeps its destructor from unlinking the file this object
// now owns.
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : folder_(other.folder_), name_(std::move(other.name_)),
      temporary_(std::exchange(other.temporary_, {})), file_(std::move(other.file_)) {}

ReplacingFile::~ReplacingFile() {
    if (!temporary_.empty()) {
        // errno is kept so that cleanup after a failure does not overwrite the error the caller
        // reads.
        const int error = errno;
        ::unlinkat(folder_, temporary_.c_str(), 0); // while still locked
        errno = error;
    }
}

bool ReplacingFile::write(std::string_view bytes) {
    return writeAll(file_.get(), bytes);
}

bool ReplacingFile::writeFrom(int source) {
    return copyAll(source, file_.get());
}

bool ReplacingFile::takePermissionsOf(int source) {
    struct stat info {};
    return ::fstat(source, &info) == 0 &&
           ::fchmod(file_.get(), info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) == 0;
}

std::optional<ItemState> ReplacingFile::state() const {
    return ItemState::ofOpen(file_.get());
}

bool ReplacingFile::putInPlace(Durability durability) {
    return bool(putInPlace(durability, name_));
}

Renamed ReplacingFile::putInPlace(Durability durability, std::string_view name, Existing existing) {
    const bool synced = durability == Durability::synced;
    const std::string target(name);
    // Renamed while still open, so that the lock keeps cleaners away until it has its name; a
    // write error that only the close reports still fails the write.
    if (synced && ::fsync(file_.get()) != 0) {
        return {errno, {}, {}};
    }
    auto placed = renameMade(folder_, temporary_, folder_, target, existing);
    if (!placed) {
        return placed;
    }
    // The scrap name now belongs to the placed file; clearing it keeps the destructor from
    // unlinking it.
    temporary_.clear();
    // The rename has already happened, so a failed close or folder sync is recorded in the
    // answer's error instead of being undone.
    if (!file_.close() || (synced && !syncFolder(folder_))) {
        placed.error = errno;
    }
    return placed;
}

bool replaceFile(int folder, std::string_view name, std::string_view bytes, Durability durability,
                 std::optional<ItemState>* written) {
    auto file = ReplacingFile::create(folder, name);
    if (!file || !file->write(bytes)) {
        return false;
    }
    // Taken from the file itself before it shows at the name, where another writer may replace it.
    if (written && !(*written = file->state())) {
        return false;
    }
    return file->putInPlace(durability);
}

bool replaceFile(const std::string& path, std::string_view bytes, Durability durability,
                 std::optional<ItemState>* written) {
    const auto [folder, name] = openFolderOf(AT_FDCWD, path);
    if (!folder) {
        return false;
    }
    // A path with no final name to replace fails with EISDIR.
    if (name.empty()) {
        errno = EISDIR;
        return false;
    }
    return replaceFile(folder.get(), name, bytes, durability, written);
}

} // namespace platform::runtime
