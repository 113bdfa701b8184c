/*
 * Keeps a path as its separate components plus a flag for a leading slash, so every name query
 * (stem, extension, dir, joining) works on text alone without touching the disk. Name variants
 * rebuild the last component through `sibling`, swapping a trailing size or list suffix in the
 * stem. The tmp and backup folders are process-wide settings in one heap object guarded by a
 * mutex; the backup folder is made private on its first request unless a caller has set it. The
 * existence, size, listing and creation checks go to the file system through lstat, stat or
 * std::filesystem.
 */
#include "foundation/FilePath.hpp"

#include "foundation/Digests.hpp"
#include "platform/files/UserFolders.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <regex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// Allocated and never destroyed, so the pattern stays usable while other statics are torn down at
// exit.
const std::regex& sizeSuffix() {
    // Matches a trailing "_<digits>x<digits>", as in "photo_640x480".
    static const auto* pattern = new std::regex(R"(_\d+x\d+$)");
    return *pattern;
}

const std::regex& listSuffix() {
    // Matches a trailing "_[…]" with at least one character between the brackets.
    static const auto* pattern = new std::regex(R"(_\[.+\]$)");
    return *pattern;
}

struct SharedPaths {
    std::mutex mutex;
    FilePath tmp{"/tmp"};
    FilePath backups{"/tmp/backups"};
    // Set by the first `backups()` call or by `setBackups`, so the folder is prepared at most once
    // per process.
    bool backupsPrepared = false;
};

SharedPaths& shared() {
    static auto* paths = new SharedPaths;
    return *paths;
}

// Only the last dot counts, and never one that is first or last: "a.tar.gz" gives the dot before
// "gz", while ".bashrc" and "a." have no extension.
std::optional<size_t> extensionDot(const std::string& name) {
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        return std::nullopt;
    }
    return dot;
}

// A missing folder is made private: only its owner can list or change it. An existing one is
// left as it is (the backups check it before use).
void makePrivateFolder(const FilePath& path) {
    // Errors from making the parents are ignored. The mkdir fails harmlessly when the folder
    // exists, leaving its mode, and a umask can only take bits away from owner-only.
    std::error_code ignored;
    fs::create_directories(path.dir().string(), ignored);
    ::mkdir(path.string().c_str(), S_IRWXU);
}

} // namespace

// Splits on '/' and drops empty pieces, so "//a///b/" becomes the absolute components "a", "b";
// "." and ".." are kept as components.
FilePath::FilePath(std::string_view text) : absolute_(!text.empty() && text.front() == '/') {
    size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('/', start), text.size());
        if (end > start) {
            components_.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
}

std::string FilePath::string() const {
    std::string text = absolute_ ? "/" : "";
    for (size_t i = 0; i < components_.size(); ++i) {
        text += (i > 0 ? "/" : "") + components_[i];
    }
    // An empty relative path prints as "."; the root keeps its "/".
    return text.empty() ? "." : text;
}

std::optional<std::string> FilePath::lastComponent() const {
    return components_.empty() ? std::nullopt : std::optional(components_.back());
}

std::optional<std::string> FilePath::stem() const {
    const auto last = lastComponent();
    if (!last) {
        return std::nullopt;
    }
    const auto dot = extensionDot(*last);
    return dot ? last->substr(0, *dot) : *last;
}

std::optional<std::string> FilePath::extension() const {
    const auto last = lastComponent();
    const auto dot = last ? extensionDot(*last) : std::nullopt;
    return dot ? std::optional(last->substr(*dot + 1)) : std::nullopt;
}

std::string FilePath::name() const {
    return lastComponent().value_or("");
}

// The root and the empty path are their own parent; the parent of "a" is the empty relative path,
// printed ".".
FilePath FilePath::dir() const {
    FilePath parent = *this;
    if (!parent.components_.empty()) {
        parent.components_.pop_back();
    }
    return parent;
}

// The added text is parsed on its own and its leading slash dropped, so p / "/x" appends "x"
// rather than replacing p.
FilePath FilePath::operator/(std::string_view text) const {
    FilePath joined = *this;
    const FilePath added(text);
    joined.components_.insert(joined.components_.end(), added.components_.begin(),
                              added.components_.end());
    return joined;
}

FilePath FilePath::tmp() {
    std::lock_guard lock(shared().mutex);
    return shared().tmp;
}

void FilePath::setTmp(FilePath path) {
    std::lock_guard lock(shared().mutex);
    shared().tmp = std::move(path);
}

FilePath FilePath::backups() {
    std::lock_guard lock(shared().mutex);
    if (!shared().backupsPrepared) {
        shared().backupsPrepared = true;
        makePrivateFolder(shared().backups);
    }
    return shared().backups;
}

void FilePath::setBackups(FilePath path) {
    std::lock_guard lock(shared().mutex);
    shared().backups = std::move(path);
    shared().backupsPrepared = true; // a path set by the caller is not created
}

FilePath FilePath::home() {
    // Read once per process; later changes to the home folder are not seen.
    static const auto* path = new FilePath(platform::files::homeFolder());
    return *path;
}

namespace {

// Removes the suffix from the stem, appends `added`, then puts the extension back:
// "/p/photo_10x10.png" with "_640x480" gives "/p/photo_640x480.png".
FilePath sibling(const FilePath& path, const std::regex& suffix, const std::string& added) {
    const auto stem = std::regex_replace(path.stem().value_or(""), suffix, "");
    return path.dir() / (stem + added + "." + path.extension().value_or(""));
}

} // namespace

FilePath FilePath::withSize(std::int64_t width, std::int64_t height) const {
    return sibling(*this, sizeSuffix(), "_" + std::to_string(width) + "x" + std::to_string(height));
}

FilePath FilePath::withSize(double width, double height) const {
    // Truncation is toward zero: 12.9 gives 12 and -1.5 gives -1.
    return withSize(static_cast<std::int64_t>(std::trunc(width)),
                    static_cast<std::int64_t>(std::trunc(height)));
}

FilePath FilePath::withList(const std::vector<std::string>& list) const {
    std::string joined;
    // Joins with commas: {"a", "b"} gives the suffix "_[a,b]".
    for (size_t i = 0; i < list.size(); ++i) {
        joined += (i > 0 ? "," : "") + list[i];
    }
    return sibling(*this, listSuffix(), "_[" + joined + "]");
}

FilePath FilePath::withExtension(std::string_view extension) const {
    // Replaces only the last extension: "a.tar.gz" becomes "a.tar.<extension>".
    return dir() / (stem().value_or("") + "." + std::string(extension));
}

std::string FilePath::nameWithoutSize() const {
    return sibling(*this, sizeSuffix(), "").name();
}

std::string FilePath::nameWithoutList() const {
    return sibling(*this, listSuffix(), "").name();
}

bool FilePath::hasExtension(const std::vector<std::string>& extensions) const {
    auto own = extension();
    if (!own) {
        return false;
    }
    // Only the path's own extension is lowercased, so `extensions` must hold lowercase entries to
    // match.
    std::transform(own->begin(), own->end(), own->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), *own) != extensions.end();
}

bool FilePath::exists() const {
    struct stat info {};
    // lstat does not follow links, so a link whose target is gone still exists; `fileSize` uses
    // stat and follows it.
    return lstat(string().c_str(), &info) == 0;
}

bool FilePath::isDirectory() const {
    std::error_code ignored;
    // Follows links, so a link to a folder counts as a folder; any error reads as false.
    return fs::is_directory(string(), ignored);
}

std::optional<std::int64_t> FilePath::fileSize() const {
    struct stat info {};
    if (stat(string().c_str(), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(info.st_size);
}

bool FilePath::waitForExistence(double timeoutSeconds) const {
    return waitForExistence(timeoutSeconds, [](std::chrono::duration<double> seconds) {
        std::this_thread::sleep_for(seconds);
    });
}

bool FilePath::waitForExistence(double timeoutSeconds, const Pause& pause) const {
    if (exists()) {
        return true;
    }
    // Checks once at once, then after each of up to ten pauses of a tenth of the timeout: 2 s
    // gives ten 0.2 s pauses, plus the time the checks take.
    const auto tenth = std::chrono::duration<double>(timeoutSeconds / 10);
    for (int i = 0; i < 10; ++i) {
        pause(tenth);
        if (exists()) {
            return true;
        }
    }
    return false;
}

void FilePath::mkdir(bool withIntermediateDirectories) const {
    // Failures are ignored; a caller that needs the folder must check for it afterwards.
    std::error_code ignored;
    if (withIntermediateDirectories) {
        fs::create_directories(string(), ignored);
    } else {
        fs::create_directory(string(), ignored);
    }
}

FilePath FilePath::directory(std::string_view text) {
    const FilePath path(text);
    path.mkdir(true);
    return path;
}

std::vector<FilePath> FilePath::ls() const {
    std::vector<FilePath> entries;
    std::error_code error;
    if (!isDirectory()) {
        return entries;
    }
    for (fs::directory_iterator it(string(), error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(*this / it->path().filename().string());
    }
    // An error partway discards what was read and returns an empty list, as for a path that is not
    // a folder.
    return error ? std::vector<FilePath>() : entries;
}

std::string FilePath::shellString() const {
    const auto homeParts = home().components();
    // Compares whole components, so with home "/home/a" the path "/home/ab/x" stays unabbreviated;
    // home itself gives "~".
    const bool underHome = absolute_ && !homeParts.empty() &&
                           components_.size() >= homeParts.size() &&
                           std::equal(homeParts.begin(), homeParts.end(), components_.begin());
    if (!underHome) {
        return string();
    }
    std::string text = "~";
    for (size_t i = homeParts.size(); i < components_.size(); ++i) {
        text += "/" + components_[i];
    }
    return text;
}

std::optional<std::string> FilePath::sha256() const {
    return fileSha256(string());
}

URL FilePath::url() const {
    // From the text alone: a path that names a folder is not asked about, the root is one.
    return URL::fileURLWithPath(string(), URL::DirectoryHint::inferFromPath);
}

FilePath FilePath::fromURL(const URL& url) {
    return FilePath(url.path());
}

std::optional<FilePath> FilePath::existingFilePath(const URL& url) {
    const auto path = fromURL(url);
    // Absent for a URL that is not a file URL, or whose path has nothing there (checked with
    // lstat).
    return url.isFileURL() && path.exists() ? std::optional(path) : std::nullopt;
}

} // namespace kelvara
