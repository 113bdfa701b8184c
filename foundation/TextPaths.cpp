/*
 * Reads typed or pasted text as a file path or URL. Each entry point caps the length, then strips
 * the edges with trimmedForPath; filePath also expands a leading tilde through homeOf, which tries
 * $HOME and then the password database, and the URL builders pass the trimmed text on to URL.
 */
#include "foundation/TextPaths.hpp"

#include "foundation/UnicodeText.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kelvara {

namespace {

constexpr std::string_view pathTrimming = "\"'\n\t ()[]{},";
constexpr std::int64_t longestURLText = 10240;

std::optional<std::string> homeOf(std::string_view user) {
    if (user.empty()) {
        if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
            return std::string(home);
        }
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    const std::string name(user);
    // With no name and no usable $HOME, the current user's entry is read; a buffer too small for
    // the entry fails the call and gives nothing.
    const int failed = user.empty()
                           ? getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)
                           : getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
    if (failed != 0 || found == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

// "~" and "~user" at the start become that home folder; an unknown user stays as typed.
std::string expandingTilde(const std::string& path) {
    if (!path.starts_with('~')) {
        return path;
    }
    const auto slash = path.find('/');
    // The name runs from after "~" to the first "/": "~bob/docs" gives user "bob" and bob's home
    // plus "/docs"; a bare "~" means the current user.
    const auto user = std::string_view(path).substr(
        1, slash == std::string::npos ? std::string::npos : slash - 1);
    const auto home = homeOf(user);
    if (!home) {
        return path;
    }
    return *home + (slash == std::string::npos ? "" : path.substr(slash));
}

} // namespace

std::string trimmedForPath(std::string_view text) {
    const auto first = text.find_first_not_of(pathTrimming);
    if (first == std::string_view::npos) {
        return "";
    }
    const auto last = text.find_last_not_of(pathTrimming);
    return std::string(text.substr(first, last - first + 1));
}

std::optional<FilePath> filePath(std::string_view text) {
    // The 4096 limit counts the untrimmed text.
    if (text.empty() || characterCount(text) > 4096) {
        return std::nullopt;
    }
    return FilePath(expandingTilde(trimmedForPath(text)));
}

std::optional<FilePath> existingFilePath(std::string_view text) {
    auto path = filePath(text);
    // An error while checking counts as not existing.
    return path && kelvara::exists(*path) ? path : std::nullopt;
}

std::optional<URL> url(std::string_view text) {
    // The ":" is looked for before trimming.
    if (text.find(':') == std::string_view::npos || characterCount(text) > longestURLText) {
        return std::nullopt;
    }
    return URL::parse(trimmedForPath(text));
}

std::optional<URL> fileURL(std::string_view text) {
    if (characterCount(text) > longestURLText) {
        return std::nullopt;
    }
    const auto trimmedText = trimmedForPath(text);
    if (trimmedText.empty() || trimmedText == "file://") {
        return std::nullopt;
    }
    if (trimmedText.starts_with("file:")) {
        return URL::parse(trimmedText);
    }
    // Other text takes the default hint, so an existing folder gets a trailing "/".
    return URL::fileURLWithPath(trimmedText);
}

bool exists(const FilePath& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace kelvara
