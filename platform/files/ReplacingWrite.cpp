#include "platform/files/ReplacingWrite.hpp"

#include "platform/runtime/FileDescriptor.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform::files {
namespace {

// "folder/.name.XXXXXX" for "folder/name": beside it, and telling whose it is.
std::string temporaryPattern(const std::string& path) {
    const auto name = path.rfind('/') + 1; // 0 for a bare name
    return path.substr(0, name) + "." + path.substr(name) + ".XXXXXX";
}

} // namespace

bool writeReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    // mkostemp makes the file itself (0600, never through a link) under a fresh random name.
    std::string temporary = temporaryPattern(path);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = runtime::writeAll(
        fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    const int number = errno;
    ::unlink(temporary.c_str());
    errno = number;
    return false;
}

} // namespace platform::files
