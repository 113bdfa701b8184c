#pragma once

#include "foundation/URL.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

// A file-system path: an optional root ("/") and components (no empty ones, so "a//b/" is
// "a/b"). The last component's extension is what follows its last dot, when that dot is
// neither its first nor its last character; the stem is the rest.
class FilePath {
public:
    FilePath() = default;
    FilePath(std::string_view text); // NOLINT: paths are written as text

    bool isAbsolute() const { return absolute_; }
    const std::vector<std::string>& components() const { return components_; }
    std::string string() const;
    bool operator==(const FilePath&) const = default;

    std::optional<std::string> lastComponent() const;
    std::optional<std::string> stem() const;
    std::optional<std::string> extension() const;

    // The last component (empty for the root) and the path without it.
    std::string name() const;
    FilePath dir() const;
    // Appends a text (a text with slashes adds several components).
    FilePath operator/(std::string_view text) const;

    // Shared paths: "/tmp" (settable), the backup folder (settable; "/tmp/backups" at first,
    // created private to the user on first use) and the user's home folder.
    static FilePath tmp();
    static void setTmp(FilePath path);
    static FilePath backups();
    static void setBackups(FilePath path);
    static FilePath home();

    // Siblings: a size suffix "_WxH", a list suffix "_[a,b]", another extension.
    FilePath withSize(std::int64_t width, std::int64_t height) const;
    FilePath withSize(double width, double height) const;
    FilePath withList(const std::vector<std::string>& list) const;
    FilePath withExtension(std::string_view extension) const;
    std::string nameWithoutSize() const;
    std::string nameWithoutList() const;
    // True when the lower-cased extension is in the list.
    bool hasExtension(const std::vector<std::string>& extensions) const;

    bool exists() const;
    bool isDirectory() const;
    std::optional<std::int64_t> fileSize() const;
    // Checks, then up to ten pauses of a tenth of the timeout, each followed by a check.
    // Blocks its thread with plain sleeps: call it off the main thread. A caller may pause its
    // own way (a test counts the pauses instead of sleeping).
    using Pause = std::function<void(std::chrono::duration<double> seconds)>;
    bool waitForExistence(double timeoutSeconds) const;
    bool waitForExistence(double timeoutSeconds, const Pause& pause) const;
    // Failures (an existing folder without intermediates, no permission) are ignored.
    void mkdir(bool withIntermediateDirectories) const;
    static FilePath directory(std::string_view text);
    // The entries of an existing folder, hidden ones included; empty otherwise.
    std::vector<FilePath> ls() const;
    // The text with the home folder as a whole leading part replaced by "~".
    std::string shellString() const;

    // SHA-256 of the file's whole content; absent when it cannot be read.
    std::optional<std::string> sha256() const;

    // The file URL, a folder's (ending in "/") only when the text says so: a path keeps no
    // trailing "/", so that is the root alone; the file system is not asked.
    URL url() const;
    static FilePath fromURL(const URL& url);
    // The path of a file URL when something exists there.
    static std::optional<FilePath> existingFilePath(const URL& url);

private:
    bool absolute_ = false;
    std::vector<std::string> components_;
};

} // namespace kelvara

template <>
struct std::hash<kelvara::FilePath> {
    size_t operator()(const kelvara::FilePath& path) const {
        return std::hash<std::string>()(path.string());
    }
};
