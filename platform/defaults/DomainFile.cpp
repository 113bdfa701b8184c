#include "platform/defaults/DomainFile.hpp"

#include "platform/defaults/DomainText.hpp"
#include "platform/defaults/FolderLock.hpp"
#include "platform/defaults/StorableValue.hpp"
#include "platform/defaults/StoreLog.hpp"
#include "platform/runtime/ErrorText.hpp"
#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/ItemState.hpp"
#include "platform/runtime/MadeBeside.hpp"
#include "platform/runtime/RenameKeeping.hpp"
#include "platform/runtime/ReplacingFile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform::defaults {

using runtime::errorText;

namespace {

// As many links as the system follows in one path.
constexpr int maxLinks = 40;
// Reads of a file that keeps changing as it is found bad, before it is given up for now.
constexpr int maxReads = 3;

// The folder the path names a file in.
std::string folderOf(const std::filesystem::path& path) {
    const auto folder = path.parent_path();
    return folder.empty() ? "." : folder.string();
}

// Creates the folder (and what is missing above it) and makes a folder it creates 0700.
bool makeFolder(const std::filesystem::path& folder) {
    if (folder.empty() || std::filesystem::is_directory(folder)) {
        return true;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return ::chmod(folder.c_str(), 0700) == 0;
}

// Where a save lands: the settings file itself or, when it is a symbolic link, the file at the
// end of its links, which a save makes when it is missing (its folder must exist).
std::optional<std::filesystem::path> saveTarget(const std::filesystem::path& path,
                                                std::string* problem) {
    auto target = path;
    for (int links = 0; links < maxLinks; ++links) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) {
            return target;
        }
        const auto next = std::filesystem::read_symlink(target, error);
        if (error) {
            *problem =
                "its link " + target.string() + " cannot be read: " + errorText(error.value());
            return std::nullopt;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    *problem = "it is a chain of more than " + std::to_string(maxLinks) + " symbolic links";
    return std::nullopt;
}

} // namespace

std::function<void()>& DomainFile::beforeMovingAside() {
    static std::function<void()> hook;
    return hook;
}

DomainFile::Contents DomainFile::load() const {
    // What saves cut short by a crash left beside the file; a save in flight stays.
    if (std::string ignored; const auto target = saveTarget(path_, &ignored)) {
        runtime::clearAbandoned(folderOf(*target), target->filename().string());
    }
    auto reading = read();
    if (reading.contents.status == Status::MovedAside) {
        logStoreError(movedAsideLine(reading) + " and starting from the registered defaults");
    }
    return std::move(reading.contents);
}

DomainFile::Reading DomainFile::read() const {
    for (int reads = 0; reads < maxReads; ++reads) {
        if (auto reading = readOnce()) {
            return std::move(*reading);
        }
    }
    logStoreError("the settings file " + path_.string() +
                  " changes each time it is read; it is left as it is and changes are kept in "
                  "memory");
    return {{{}, Status::Unreadable}, {}, {}};
}

std::optional<DomainFile::Reading> DomainFile::readOnce() const {
    // Only a regular file is settings, opened without waiting: a FIFO, a device or a folder in
    // its place (or at the end of its link) could block the start for good or never end.
    const auto file = runtime::openRegularFile(AT_FDCWD, path_.string(), runtime::Links::followed);
    if (!file && (errno == ENOENT || errno == ENOTDIR)) { // no such file
        return Reading{};
    }
    const Reading unreadable{{{}, Status::Unreadable}, {}, {}};
    if (!file && errno == EINVAL) {
        logStoreError("the settings file " + path_.string() +
                      " is not a regular file; it is left as it is and changes are kept in memory");
        return unreadable;
    }
    // Taken before the text, so that a change from here on shows when the file is moved aside.
    const auto seen = file ? runtime::ItemState::ofOpen(file.get()) : std::nullopt;
    auto text = seen ? runtime::readAll(file.get(), StoreLimits::maxFileBytes) : std::nullopt;
    if (!text) {
        logStoreError("cannot read the settings file " + path_.string() + ": " + errorText(errno) +
                      "; it is left as it is and changes are kept in memory");
        return unreadable;
    }
    Reading reading;
    if (auto parsed = readDomainText(*text, &reading.problem)) {
        reportDropped(path_.string(), parsed->dropped);
        reading.contents = {std::move(parsed->values), Status::Loaded};
        return reading;
    }
    switch (moveAside(*seen, reading.aside)) {
    case Aside::moved:
        reading.contents.status = Status::MovedAside;
        return reading;
    case Aside::changed:
        return std::nullopt;
    case Aside::stays:
        break;
    }
    logStoreError("the settings file " + path_.string() + " does not parse (" + reading.problem +
                  ") and cannot be moved aside: " + errorText(errno) + "; it is left as it is");
    return unreadable;
}

bool DomainFile::save(const DomainPatch& patch, const HeldValues& held) const {
    std::string problem;
    const auto target = saveTarget(path_, &problem);
    if (!target) {
        logStoreError("cannot save " + path_.string() + ": " + problem);
        return false;
    }
    const auto folder = path_.parent_path();
    if (!makeFolder(folder)) {
        logStoreError("cannot create the folder " + folder.string() + ": " + errorText(errno));
        return false;
    }
    const FolderLock lock(folderOf(*target));
    auto reading = read(); // as the file stands now, another program's changes included
    auto& contents = reading.contents;
    if (contents.status == Status::Unreadable) {
        logStoreError("not saving " + path_.string() +
                      ": it could not be read, and saving would lose it");
        return false;
    }
    if (contents.status == Status::MovedAside) {
        return saveInPlaceOf(reading, *target, held);
    }
    patch.applyTo(contents.values);
    return write(*target, contents.values);
}

// Nothing of the file's is left to write the changes over: the program's whole copy goes where
// the file stood, or where its link stood, as the file at the link's end is the bad one (and
// the link's own folder is then locked too).
bool DomainFile::saveInPlaceOf(const Reading& reading, const std::filesystem::path& target,
                               const HeldValues& held) const {
    std::optional<FolderLock> linkFolderLock;
    std::error_code error;
    if (!std::filesystem::equivalent(folderOf(path_), folderOf(target), error)) {
        linkFolderLock.emplace(folderOf(path_));
    }
    const bool written = write(path_, held());
    logStoreError(movedAsideLine(reading) +
                  (written ? " and this program's settings written in its place" : ""));
    return written;
}

bool DomainFile::write(const std::filesystem::path& into,
                       const PlistValue::Dictionary& values) const {
    const auto text = domainText(values);
    if (!text) {
        logStoreError("cannot save " + path_.string() + ": a value cannot be written as text");
        return false;
    }
    if (!runtime::replaceFile(into.string(), *text, runtime::Durability::synced)) {
        logStoreError("cannot save " + into.string() + ": " + errorText(errno));
        return false;
    }
    return true;
}

// Takes the file found bad off its path in one step, under a name that keeps every earlier one,
// then checks that what moved is the file that was read, unchanged: a hand edit or another
// program may have put another file there since. One that is not goes back.
DomainFile::Aside DomainFile::moveAside(const runtime::ItemState& seen, std::string& aside) const {
    if (const auto& hook = beforeMovingAside()) {
        hook();
    }
    const std::string base = path_.string() + ".bad";
    for (int attempt = 1; attempt < 1000; ++attempt) {
        aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (runtime::renameKeeping(AT_FDCWD, path_.string(), AT_FDCWD, aside)) {
            // The file at the end of a link moved aside, as it was read.
            const auto moved = runtime::openRegularFile(AT_FDCWD, aside, runtime::Links::followed);
            if (moved && runtime::ItemState::ofOpen(moved.get()) == seen) {
                return Aside::moved;
            }
            putBack(aside);
            return Aside::changed;
        }
        if (errno == ENOENT) {
            return Aside::changed; // gone since: whatever is there now is read
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return Aside::stays;
}

void DomainFile::putBack(const std::string& aside) const {
    if (!runtime::renameKeeping(AT_FDCWD, aside, AT_FDCWD, path_.string())) {
        logStoreError("the settings file " + path_.string() +
                      " changed as it was moved aside and cannot go back (" + errorText(errno) +
                      "); it is kept at " + aside);
    }
}

std::string DomainFile::movedAsideLine(const Reading& reading) const {
    return "the settings file " + path_.string() + " does not parse (" + reading.problem +
           "); moved to " + reading.aside;
}

} // namespace platform::defaults
