#include "foundation/Download.hpp"

#include "foundation/Digests.hpp"
#include "platform/files/ContentType.hpp"
#include "platform/files/UserFolders.hpp"
#include "platform/runtime/Clock.hpp"
#include "platform/runtime/Precondition.hpp"
#include "platform/runtime/ReplacingFile.hpp"

#include <cstring>
#include <fstream>

namespace kelvara {

platform::files::URLCache& downloadCache() {
    static auto* cache = new platform::files::URLCache(
        100'000'000, 1'000'000'000, platform::files::userCachesFolder() + "/DownloadCache");
    return *cache;
}

const platform::files::URLSession& downloadSession() {
    static const auto* clock = new platform::runtime::RealClock;
    static const auto* session = new platform::files::URLSession(&downloadCache(), *clock);
    return *session;
}

// The session keeps what HTTP allows in the cache itself; storing beside it would keep what
// the server forbade (no-store) or an error page standing in for the file.
Data download(const std::string& url, double timeoutSeconds) {
    return downloadSession().data(url, timeoutSeconds).data;
}

namespace {

// The temporary folder's file for the address: SHA-1 of it, with the content type's extension.
std::string temporaryFilePath(const std::string& url,
                              const std::optional<std::string>& contentType) {
    auto path = platform::files::temporaryFolder() + "/" + sha1(url);
    if (contentType) {
        const auto extension = platform::files::preferredFilenameExtension(*contentType);
        platform::precondition(extension.has_value(),
                               "The content type has no preferred filename extension");
        path += "." + *extension;
    }
    return path;
}

bool writeInPlace(const std::string& path, const Data& data) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(file.flush());
}

} // namespace

std::string downloadFile(const std::string& url, const std::optional<std::string>& destination,
                         const std::optional<std::string>& contentType, double timeoutSeconds) {
    const auto data = download(url, timeoutSeconds);
    // Anyone may plant a link at the foreseeable name in the shared temporary folder: a new
    // private file renamed onto the name replaces such a link instead of writing through it.
    const auto path = destination ? *destination : temporaryFilePath(url, contentType);
    using platform::runtime::Durability;
    const bool written = destination
                             ? writeInPlace(path, data)
                             : platform::runtime::replaceFile(path, data, Durability::unsynced);
    if (!written) {
        throw FileWriteError("Could not write " + path + ": " + std::strerror(errno));
    }
    return path;
}

} // namespace kelvara
