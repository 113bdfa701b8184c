/*
 * Builds URL values with uriparser. parse copies the scheme, host and joined path out of
 * uriparser's tree before freeing it; fileURLWithPath makes a path absolute, settles its trailing
 * slash, percent-encodes it and sends the text back through parse, so both routes yield the same
 * parsed form.
 */
#include "foundation/URL.hpp"

#include "foundation/UnicodeText.hpp"

#include <cctype>
#include <system_error>
#include <uriparser/Uri.h>

namespace kelvara {

namespace {

std::string textOf(const UriTextRangeA& range) {
    return range.first ? std::string(range.first, range.afterLast) : std::string();
}

std::string unescaped(std::string text) {
    // Decoding only shrinks the text; the returned end gives the new length. "+" stays "+", and
    // line breaks are left alone.
    const char* end = uriUnescapeInPlaceExA(text.data(), URI_FALSE, URI_BR_DONT_TOUCH);
    text.resize(static_cast<size_t>(end - text.data()));
    return text;
}

std::string pathOf(const UriUriA& uri) {
    std::string path;
    // After a host or a leading slash the path starts with "/"; a relative "a/b" joins as "a/b".
    const bool rooted = uri.absolutePath == URI_TRUE || uri.hostText.first != nullptr;
    for (const UriPathSegmentA* segment = uri.pathHead; segment; segment = segment->next) {
        if (rooted || segment != uri.pathHead) {
            path += '/';
        }
        path += textOf(segment->text);
    }
    if (path.empty() && uri.absolutePath == URI_TRUE) {
        path = "/";
    }
    // Escapes are decoded after joining, so a "%2F" inside a segment reads as a plain "/".
    return unescaped(path);
}

// Characters a path may hold as they are; every other byte is percent-encoded.
bool allowedInPath(unsigned char c) {
    static constexpr std::string_view marks = "-._~!$&'()*+,;=:@/";
    return std::isalnum(c) != 0 || marks.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string percentEncodedPath(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string result;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (allowedInPath(c)) {
            result += ch;
        } else {
            // A disallowed byte becomes "%" and two uppercase hex digits: a space, 0x20, gives
            // "%20".
            result += '%';
            result += digits[c >> 4];
            result += digits[c & 0xF];
        }
    }
    return result;
}

} // namespace

std::optional<URL> URL::parse(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    UriUriA uri;
    const char* errorAt = nullptr;
    if (uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorAt) !=
        URI_SUCCESS) {
        return std::nullopt;
    }
    URL url;
    url.text_ = std::string(text);
    if (uri.scheme.first) {
        url.scheme_ = textOf(uri.scheme);
    }
    if (uri.hostText.first) {
        url.host_ = unescaped(textOf(uri.hostText));
    }
    url.path_ = pathOf(uri);
    // Freeing releases the path segments, so every part was copied out above.
    uriFreeUriMembersA(&uri);
    return url;
}

URL URL::fileURLWithPath(const std::filesystem::path& path, DirectoryHint directoryHint) {
    std::error_code error;
    auto absolute = path.is_absolute() ? path : std::filesystem::current_path(error) / path;
    std::string text = absolute.string();
    const bool directory = directoryHint == DirectoryHint::isDirectory ||
                           (directoryHint == DirectoryHint::inferFromPath && text.ends_with('/')) ||
                           (directoryHint == DirectoryHint::checkFileSystem &&
                            std::filesystem::is_directory(absolute, error));
    // The hint alone decides: the text's own trailing "/" goes, and comes back for a folder.
    // The root keeps its "/", having no name to end in.
    while (text.size() > 1 && text.ends_with('/')) {
        text.pop_back();
    }
    if (directory && !text.ends_with('/')) {
        text += '/';
    }
    // The encoded text is a valid URI by construction.
    return *parse("file://" + percentEncodedPath(text));
}

std::optional<URL> URL::from(const std::filesystem::path& filePath, DirectoryHint directoryHint) {
    if (!isValidUtf8(filePath.native())) {
        return std::nullopt;
    }
    return fileURLWithPath(filePath, directoryHint);
}

bool URL::isFileURL() const {
    // Only a four-character scheme can be "file"; "FILE" also counts.
    if (!scheme_ || scheme_->size() != 4) {
        return false;
    }
    std::string lower;
    for (const char c : *scheme_) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower == "file";
}

} // namespace kelvara
