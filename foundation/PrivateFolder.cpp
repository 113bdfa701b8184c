#include "foundation/PrivateFolder.hpp"

#include "foundation/ErrnoText.hpp"
#include "platform/runtime/ReplacingFile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvara {
namespace {

using platform::runtime::FileDescriptor;

// A folder in its own place, never through a link.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Why the item could not be opened as asked, from the error of the open.
std::string openProblem(const std::string& what, int error) {
    switch (error) {
    case ELOOP:
        return what + " is a symbolic link";
    case ENOTDIR: // a link to a folder too: a folder is opened only in its own place
        return what + " is not a folder itself (links are not followed)";
    default:
        return what + " cannot be opened: " + errnoText(error);
    }
}

} // namespace

std::optional<PrivateFolder> PrivateFolder::open(const FilePath& path, std::string* problem) {
    FileDescriptor descriptor(::open(path.string().c_str(), folderFlags));
    if (!descriptor) {
        *problem = openProblem(path.string(), errno);
        return std::nullopt;
    }
    return checked(path, std::move(descriptor), problem);
}

std::optional<PrivateFolder> PrivateFolder::folder(std::string_view name,
                                                   std::string* problem) const {
    const auto path = path_ / name;
    const std::string entry(name);
    if (::mkdirat(descriptor_.get(), entry.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        *problem = path.string() + " cannot be made: " + errnoText(errno);
        return std::nullopt;
    }
    FileDescriptor descriptor(::openat(descriptor_.get(), entry.c_str(), folderFlags));
    if (!descriptor) {
        *problem = openProblem(path.string(), errno);
        return std::nullopt;
    }
    return checked(path, std::move(descriptor), problem);
}

std::optional<PrivateFolder> PrivateFolder::checked(FilePath path, FileDescriptor descriptor,
                                                    std::string* problem) {
    struct stat info {};
    if (::fstat(descriptor.get(), &info) != 0) {
        *problem = path.string() + " cannot be examined: " + errnoText(errno);
        return std::nullopt;
    }
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *problem = path.string() + " is not private to this user";
        return std::nullopt;
    }
    return PrivateFolder(std::move(path), std::move(descriptor));
}

PrivateFolder::Reading PrivateFolder::read(std::string_view name, std::size_t limit) const {
    const auto path = (path_ / name).string();
    const auto file = platform::runtime::openRegularFile(descriptor_.get(), std::string(name));
    if (!file && errno == ENOENT) {
        return {};
    }
    if (!file && errno == EINVAL) {
        return {Reading::Status::refused, path + " is not a regular file"};
    }
    if (!file) {
        return {Reading::Status::refused, openProblem(path, errno)};
    }
    auto text = platform::runtime::readAll(file.get(), limit);
    if (!text) {
        return {Reading::Status::refused, path + " cannot be read: " + errnoText(errno)};
    }
    if (text->size() > limit) {
        return {Reading::Status::refused,
                path + " is larger than " + std::to_string(limit) + " bytes"};
    }
    return {Reading::Status::read, std::move(*text)};
}

bool PrivateFolder::replace(std::string_view name, std::string_view text,
                            std::string* problem) const {
    using platform::runtime::Durability;
    if (!platform::runtime::replaceFile(descriptor_.get(), name, text, Durability::synced)) {
        *problem = (path_ / name).string() + " cannot be saved: " + errnoText(errno);
        return false;
    }
    return true;
}

void PrivateFolder::removeStaleTemporaries(std::string_view name) const {
    platform::runtime::removeStaleTemporaries(descriptor_.get(), name);
}

} // namespace kelvara
