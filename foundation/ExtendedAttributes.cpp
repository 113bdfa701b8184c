/*
 * Wraps the Linux extended-attribute calls, storing each caller's name under "user." and turning
 * every negative result into a PosixCallError built from errno. Reading a value and listing names
 * both use two calls: the first, with no buffer, asks for the size, and the second fetches into a
 * buffer of that size.
 */
#include "foundation/ExtendedAttributes.hpp"

#include "foundation/ErrnoText.hpp"
#include "foundation/UnicodeText.hpp"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace kelvara {
namespace {

constexpr std::string_view userNamespace = "user.";

std::string systemName(const std::string& name) {
    return std::string(userNamespace) + name;
}

// errno is read here, so check must come straight after the call it judges.
void check(ssize_t result) {
    if (result < 0) {
        throw PosixCallError(errno);
    }
}

} // namespace

PosixCallError::PosixCallError(int code) : std::runtime_error(errnoText(code)), code_(code) {}

Data extendedAttribute(const std::string& path, const std::string& name) {
    const auto attribute = systemName(name);
    const ssize_t size = getxattr(path.c_str(), attribute.c_str(), nullptr, 0);
    check(size);
    Data value(static_cast<size_t>(size), 0);
    // A value that grew between the two calls makes this read fail with ERANGE, which is thrown.
    const ssize_t read = getxattr(path.c_str(), attribute.c_str(), value.data(), value.size());
    check(read);
    // A value that shrank between the two calls ends where the second read ended.
    value.resize(static_cast<size_t>(read));
    return value;
}

void setExtendedAttribute(const std::string& path, Bytes value, const std::string& name) {
    check(setxattr(path.c_str(), systemName(name).c_str(), value.data(), value.size(), 0));
}

void removeExtendedAttribute(const std::string& path, const std::string& name) {
    check(removexattr(path.c_str(), systemName(name).c_str()));
}

std::vector<std::string> listExtendedAttributes(const std::string& path) {
    const ssize_t size = listxattr(path.c_str(), nullptr, 0);
    check(size);
    // No attributes at all: no second call is made.
    if (size == 0) {
        return {};
    }
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    const ssize_t read = listxattr(path.c_str(), buffer.data(), buffer.size());
    check(read);
    std::vector<std::string> names;
    // The buffer holds NUL-terminated names back to back; strnlen is bounded by what was read. For
    // "user.a\0trusted.b\0", only "a" is kept.
    for (size_t start = 0; start < static_cast<size_t>(read);) {
        const std::string piece(buffer.data() + start,
                                strnlen(buffer.data() + start, static_cast<size_t>(read) - start));
        start += piece.size() + 1;
        // The bare prefix "user." would give an empty name and is skipped, as are names that are
        // not valid UTF-8.
        if (piece.size() > userNamespace.size() && piece.starts_with(userNamespace) &&
            isValidUtf8(piece)) {
            names.push_back(piece.substr(userNamespace.size()));
        }
    }
    return names;
}

} // namespace kelvara
