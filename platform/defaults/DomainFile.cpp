#include "platform/defaults/DomainFile.hpp"

#include "platform/defaults/DomainText.hpp"
#include "platform/defaults/FolderLock.hpp"
#include "platform/defaults/StorableValue.hpp"
#include "platform/defaults/StoreLog.hpp"
#include "platform/runtime/AsideItem.hpp"
#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/ReplacingFile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform::defaults {

namespace {

// As many links as the system follows in one path.
constexpr int maxLinks = 40;

// The system's message for the error number, with the number.
std::string errorText(int number) {
    return std::generic_category().message(number) + " (errno " + std::to_string(number) + ")";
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

DomainFile::Contents DomainFile::load() const {
    // What saves cut short by a crash left beside the file; a save in flight stays.
    if (std::string ignored; const auto target = saveTarget(path_, &ignored)) {
        const auto folder = target->parent_path();
        runtime::removeStaleTemporaries(folder.empty() ? "." : folder.string(),
                                        target->filename().string());
    }
    return read();
}

DomainFile::Contents DomainFile::read() const {
    // Only a regular file is settings, opened without waiting: a FIFO, a device or a folder in
    // its place (or at the end of its link) could block the start for good or never end.
    const auto file = runtime::openRegularFile(AT_FDCWD, path_.string(), runtime::Links::followed);
    if (!file && (errno == ENOENT || errno == ENOTDIR)) { // no such file
        return {};
    }
    if (!file && errno == EINVAL) {
        logStoreError("the settings file " + path_.string() +
                      " is not a regular file; it is left as it is and changes are kept in memory");
        return {{}, Status::Unreadable};
    }
    auto text = file ? runtime::readAll(file.get(), StoreLimits::maxFileBytes) : std::nullopt;
    if (!text) {
        logStoreError("cannot read the settings file " + path_.string() + ": " + errorText(errno) +
                      "; it is left as it is and changes are kept in memory");
        return {{}, Status::Unreadable};
    }
    std::string problem;
    auto reading = readDomainText(*text, &problem);
    if (!reading) {
        return {{}, moveAside(problem) ? Status::MovedAside : Status::Unreadable};
    }
    reportDropped(path_.string(), reading->dropped);
    return {std::move(reading->values), Status::Loaded};
}

bool DomainFile::save(const DomainPatch& patch) const {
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
    const auto targetFolder = target->parent_path();
    const FolderLock lock(targetFolder.empty() ? "." : targetFolder.string());
    auto contents = read(); // as the file stands now, another program's changes included
    if (contents.status == Status::Unreadable) {
        logStoreError("not saving " + path_.string() +
                      ": it could not be read, and saving would lose it");
        return false;
    }
    patch.applyTo(contents.values);
    const auto text = domainText(contents.values);
    if (!text) {
        logStoreError("cannot save " + path_.string() + ": a value cannot be written as text");
        return false;
    }
    if (!runtime::replaceFile(target->string(), *text, runtime::Durability::synced)) {
        logStoreError("cannot save " + target->string() + ": " + errorText(errno));
        return false;
    }
    return true;
}

bool DomainFile::moveAside(const std::string& reason) const {
    const std::string base = path_.string() + ".bad";
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const auto aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (runtime::renameKeeping(AT_FDCWD, path_.string(), AT_FDCWD, aside)) {
            logStoreError("the settings file " + path_.string() + " does not parse (" + reason +
                          "); moved to " + aside + " and starting from the registered defaults");
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    logStoreError("the settings file " + path_.string() + " does not parse (" + reason +
                  ") and cannot be moved aside: " + errorText(errno) + "; it is left as it is");
    return false;
}

} // namespace platform::defaults
