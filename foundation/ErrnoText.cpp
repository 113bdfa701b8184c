#include "foundation/ErrnoText.hpp"

#include "foundation/UnicodeText.hpp"

#include <cerrno>
#include <cstring>
#include <unicode/utf8.h>
#include <vector>

// With _GNU_SOURCE (g++'s default) `strerror_r` is the GNU form, which returns a pointer and
// never reports a short buffer. The XSI form that reports ERANGE and EINVAL is exported by
// glibc under this name.
extern "C" int __xpg_strerror_r(int error, char* buffer, size_t size);

namespace kelvara {
namespace {

// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string repairedUtf8(const char* bytes, int32_t length) {
    std::string text;
    int32_t offset = 0;
    while (offset < length) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, offset, length, scalar);
        appendUtf8(text, scalar < 0 ? U'\uFFFD' : static_cast<char32_t>(scalar));
    }
    return text;
}

} // namespace

std::string errnoText(int error) {
    for (size_t size = 64; size <= 16384; size *= 2) {
        std::vector<char> buffer(size, '\0');
        const int result = __xpg_strerror_r(error, buffer.data(), buffer.size());
        if (result == 0) {
            const auto length = strnlen(buffer.data(), buffer.size());
            return repairedUtf8(buffer.data(), static_cast<int32_t>(length)) + " (" +
                   std::to_string(error) + ")";
        }
        if (result == EINVAL) {
            return "unknown error " + std::to_string(error);
        }
        if (result != ERANGE) {
            return "fatal: strerror_r: " + std::to_string(result);
        }
    }
    return "fatal: strerror_r: ERANGE";
}

} // namespace kelvara
