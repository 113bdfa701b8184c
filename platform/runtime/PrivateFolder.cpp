/*
 * open, make and folder all go through opened. It may first make the folder with owner-only
 * permissions, then opens it without following a link. It keeps the folder only when fstat on the
 * descriptor shows this user as owner and no group or other bits. Files are then read, replaced,
 * listed or cleared by name relative to that descriptor, and the path string serves for messages.
 * Each failure leaves its reason in problem and answers nothing; a read answers missing, read or
 * refused.
 */
#include "platform/runtime/PrivateFolder.hpp"

#include "platform/runtime/ErrorText.hpp"
#include "platform/runtime/MadeBeside.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {
namespace {

// A folder in its own place, never through a link.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Why the item could not be opened as asked, from the error of the open.
std::string openProblem(const std::string& what, int error) {
    // ELOOP comes from O_NOFOLLOW meeting a link in the last component.
    switch (error) {
    case ELOOP:
        return what + " is a symbolic link";
    case ENOTDIR: // a link to a folder too: a folder is opened only in its own place
        return what + " is not a folder itself (links are not followed)";
    default:
        return what + " cannot be opened: " + errorText(error);
    }
}

std::string inside(const std::string& folder, std::string_view name) {
    // A slash is added only when missing: "/tmp/" or "/tmp" with "a" both give "/tmp/a"; an empty
    // folder gives "/a".
    return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + std::string(name);
}

} // namespace

std::optional<PrivateFolder> PrivateFolder::open(const std::string& path, std::string* problem) {
    return opened(AT_FDCWD, path, path, problem, false);
}

std::optional<PrivateFolder> PrivateFolder::make(const std::string& path, std::string* problem) {
    return opened(AT_FDCWD, path, path, problem, true);
}

std::optional<PrivateFolder> PrivateFolder::folder(std::string_view name,
                                                   std::string* problem) const {
    // Opened relative to the held descriptor; the joined path is kept for messages and for this
    // child's own children.
    return opened(descriptor_.get(), inside(path_, name), std::string(name), problem, true);
}

std::optional<PrivateFolder> PrivateFolder::opened(int parent, std::string path,
                                                   const std::string& name, std::string* problem,
                                                   bool makeMissing) {
    // EEXIST passes: what is there is checked below as it stands, its mode untouched, so an
    // existing folder with open permissions is refused, not changed.
    if (makeMissing && ::mkdirat(parent, name.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        *problem = path + " cannot be made: " + errorText(errno);
        return std::nullopt;
    }
    FileDescriptor descriptor(::openat(parent, name.c_str(), folderFlags));
    if (!descriptor) {
        *problem = openProblem(path, errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(descriptor.get(), &info) != 0) {
        *problem = path + " cannot be examined: " + errorText(errno);
        return std::nullopt;
    }
    // Owner and mode are read from the open descriptor, so they describe the very folder kept,
    // whatever the path names later.
    if (info.st_uid != ::geteuid()) {
        *problem = path + " is not private to this user: it is another user's; have it removed, " +
                   "or use another folder";
        return std::nullopt;
    }
    // Mode 0700 passes; 0750 or 0701 is refused.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *problem = path + " is not private to this user: others may use it; make it private " +
                   "(chmod 700 " + path + "), or remove it";
        return std::nullopt;
    }
    return PrivateFolder(std::move(path), std::move(descriptor));
}

PrivateFolder::Reading PrivateFolder::read(std::string_view name, std::size_t limit) const {
    const auto path = inside(path_, name);
    const auto file = openRegularFile(descriptor_.get(), std::string(name));
    // A missing file is no failure: status missing, with empty text.
    if (!file && errno == ENOENT) {
        return {};
    }
    if (!file && errno == EINVAL) {
        return {Reading::Status::refused, path + " is not a regular file"};
    }
    if (!file) {
        return {Reading::Status::refused, openProblem(path, errno)};
    }
    auto text = readAll(file.get(), limit);
    if (!text) {
        return {Reading::Status::refused, path + " cannot be read: " + errorText(errno)};
    }
    // Only more than limit bytes is refused: with a limit of 4, four bytes pass and five do not.
    if (text->size() > limit) {
        return {Reading::Status::refused,
                path + " is larger than " + std::to_string(limit) + " bytes"};
    }
    return {Reading::Status::read, std::move(*text)};
}

bool PrivateFolder::replace(std::string_view name, std::string_view bytes, Durability durability,
                            std::string* problem) const {
    // problem is written only on failure, here as in opened.
    if (!replaceFile(descriptor_.get(), name, bytes, durability)) {
        *problem = inside(path_, name) + " cannot be saved: " + errorText(errno);
        return false;
    }
    return true;
}

void PrivateFolder::clearAbandoned(std::string_view name) const {
    runtime::clearAbandoned(descriptor_.get(), name);
}

std::vector<std::string> PrivateFolder::names() const {
    return entryNames(descriptor_.get());
}

} // namespace platform::runtime
