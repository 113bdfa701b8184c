#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara {

// A URL value: its text and the parts read from it. Made only from text that is a valid URI
// reference (absolute, like "https://example.com/a", or relative, like "a/b"), so every URL
// holds well-formed text; nothing is fetched or checked for existence.
class URL {
public:
    // The URL the text spells, or nothing for empty or malformed text (a space, a stray "%",
    // a bracket outside a host, ...).
    static std::optional<URL> parse(std::string_view text);
    // Whether a file URL names a folder, which its path then ends in "/": said by the caller,
    // asked of the file system (an existing folder), or read from the path's text (a trailing
    // "/").
    enum class DirectoryHint { isDirectory, notDirectory, checkFileSystem, inferFromPath };

    // A "file://" URL for the path, made absolute against the current folder and
    // percent-encoded where a URL needs it (any bytes), ending in "/" when the hint makes it a
    // folder and only then (the root is always "/").
    static URL fileURLWithPath(const std::filesystem::path& path,
                               DirectoryHint directoryHint = DirectoryHint::checkFileSystem);
    // The same for a path whose bytes are text (a `FilePath` gives its `string()`); nothing
    // when they are not valid UTF-8.
    static std::optional<URL> from(const std::filesystem::path& filePath,
                                   DirectoryHint directoryHint);

    const std::string& absoluteString() const { return text_; }
    // The scheme without its ":", lower or upper case as written; absent for a relative URL.
    const std::optional<std::string>& scheme() const { return scheme_; }
    // The host (empty for "file:///..."), absent when the URL has no authority part.
    const std::optional<std::string>& host() const { return host_; }
    // The path with percent escapes decoded.
    const std::string& path() const { return path_; }
    bool isFileURL() const;

    bool operator==(const URL& other) const { return text_ == other.text_; }

private:
    URL() = default;

    std::string text_;
    std::optional<std::string> scheme_;
    std::optional<std::string> host_;
    std::string path_;
};

} // namespace kelvara
