/*
 * Creates the folder with owner-only permissions when absent, then examines it without following
 * links and returns the first reason it cannot hold private files, with the system's error text.
 */
#include "platform/files/PrivateFolderCheck.hpp"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform::files {
namespace {

std::string errorText(int number) {
    return std::error_code(number, std::generic_category()).message();
}

} // namespace

std::optional<std::string> checkPrivateFolder(const std::string& path) {
    std::error_code ignored; // a parent that cannot be made fails the folder's own making
    // Failures here are ignored; the mkdir below reports them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // An existing entry is accepted here because the checks below judge it.
    if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        return path + " cannot be made: " + errorText(errno);
    }
    struct stat info {};
    // lstat sees a link as a link, so a link to a folder fails the next check.
    if (::lstat(path.c_str(), &info) != 0) {
        return path + " cannot be examined: " + errorText(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return path + " is not a folder itself (links are not followed)";
    }
    // Only group and world write bits disqualify; read access by others is allowed.
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return path + " is not private to this user";
    }
    return std::nullopt;
}

} // namespace platform::files
