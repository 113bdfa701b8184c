/*
 * Keeps one cached response as two files reached through an open folder descriptor, with links
 * never followed. A read needs a header that parses to an object naming the requested address with
 * an integer status, and then the body; a write replaces the body before the header. Size and last
 * use come from the files' own status, and marking use moves only the header's modification time.
 */
#include "platform/files/CachedResponseFile.hpp"

#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/ReplacingFile.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {
namespace {

// An entry's files are replaced whole, never through a link, and need not outlive a power loss:
// a cache only saves asking again.
constexpr auto kEntryDurability = runtime::Durability::unsynced;

// The whole content of the regular file of that name in the folder, never through a link; nothing
// when it is missing, a link, not a regular file, or cannot be read. (An entry's files are replaced
// whole, never changed in place, so the size they start with is theirs.)
std::optional<std::vector<std::uint8_t>> readWhole(int folder, const std::string& name) {
    const auto file = runtime::openRegularFile(folder, name);
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> data(static_cast<size_t>(status.st_size));
    // A failed read yields nothing rather than a partial buffer.
    if (!runtime::readExactly(file.get(), data.data(), data.size())) {
        return std::nullopt;
    }
    return data;
}

// A view over the vector's bytes, valid only while that vector lives and is unchanged.
std::string_view asText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A missing or unreadable file and text that does not parse both give a discarded value, which is
// not an object, so namesAddress refuses it.
nlohmann::json readHeader(int folder, const std::string& name) {
    const auto text = readWhole(folder, name);
    return text ? nlohmann::json::parse(text->begin(), text->end(), nullptr, false)
                : nlohmann::json(nlohmann::json::value_t::discarded);
}

// A string field is taken only from a JSON string and any other only from a JSON integer; anything
// else gives `absent`, so a requestTime of 1.5 reads as 0.
template <class T>
T field(const nlohmann::json& header, const char* name, T absent) {
    const auto found = header.find(name);
    if constexpr (std::is_same_v<T, std::string>) {
        return found != header.end() && found->is_string() ? found->template get<T>() : absent;
    } else {
        return found != header.end() && found->is_number_integer() ? found->template get<T>()
                                                                   : absent;
    }
}

// Keeps only the string-valued members of the "headers" object; a missing or non-object "headers"
// gives an empty map.
std::map<std::string, std::string> headerFields(const nlohmann::json& header) {
    std::map<std::string, std::string> fields;
    const auto found = header.find("headers");
    if (found != header.end() && found->is_object()) {
        for (const auto& [name, value] : found->items()) {
            if (value.is_string()) {
                fields.emplace(name, value.get<std::string>());
            }
        }
    }
    return fields;
}

bool namesAddress(const nlohmann::json& header, const std::string& url) {
    return header.is_object() && field<std::string>(header, "request", "") == url;
}

// The file's own status: a link's, not what it points to.
std::optional<struct stat> statusOf(int folder, const std::string& name) {
    // AT_SYMLINK_NOFOLLOW makes a link report its own size and times, not its target's.
    struct stat status {};
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
               ? std::optional(status)
               : std::nullopt;
}

} // namespace

std::optional<CachedURLResponse> CachedResponseFile::read(const std::string& url) const {
    const auto header = readHeader(folder_, headerName());
    // The status is looked up only in a header naming this address; any other header gives end(),
    // the same as a missing status.
    const auto status = namesAddress(header, url) ? header.find("status") : header.end();
    if (status == header.end() || !status->is_number_integer()) {
        return std::nullopt;
    }
    auto data = readWhole(folder_, bodyName());
    if (!data) {
        return std::nullopt;
    }
    CachedURLResponse cached;
    cached.data = std::move(*data);
    // A header without a string "url" falls back to the requested address.
    cached.response.url = field<std::string>(header, "url", url);
    cached.response.statusCode = status->get<long>();
    cached.response.contentType = field<std::string>(header, "contentType", "");
    cached.response.headers = headerFields(header);
    cached.requestTime = field<std::int64_t>(header, "requestTime", 0);
    cached.responseTime = field<std::int64_t>(header, "responseTime", 0);
    return cached;
}

bool CachedResponseFile::holds(const std::string& url) const {
    return namesAddress(readHeader(folder_, headerName()), url);
}

// The && stops after a failed body replacement, so no header is written for it.
bool CachedResponseFile::write(const std::string& url, const CachedURLResponse& cached) const {
    return runtime::replaceFile(folder_, bodyName(), asText(cached.data), kEntryDurability) &&
           writeHeader(url, cached);
}

bool CachedResponseFile::writeHeader(const std::string& url,
                                     const CachedURLResponse& cached) const {
    // The headers map is written as a JSON object, the shape headerFields reads back.
    const auto text = nlohmann::json{{"request", url},
                                     {"url", cached.response.url},
                                     {"status", cached.response.statusCode},
                                     {"contentType", cached.response.contentType},
                                     {"headers", cached.response.headers},
                                     {"requestTime", cached.requestTime},
                                     {"responseTime", cached.responseTime}}
                          .dump();
    return runtime::replaceFile(folder_, headerName(), text, kEntryDurability);
}

// The header goes first, so a removal stopped between the two leaves a body that no read or holds
// matches; failures of either unlink are ignored.
void CachedResponseFile::remove() const {
    ::unlinkat(folder_, headerName().c_str(), 0);
    ::unlinkat(folder_, bodyName().c_str(), 0);
}

std::uint64_t CachedResponseFile::size() const {
    std::uint64_t total = 0;
    for (const auto& name : {headerName(), bodyName()}) {
        // A missing file adds nothing to the total.
        if (const auto status = statusOf(folder_, name)) {
            total += static_cast<std::uint64_t>(status->st_size);
        }
    }
    return total;
}

std::int64_t CachedResponseFile::lastUse() const {
    std::int64_t latest = 0;
    for (const auto& name : {headerName(), bodyName()}) {
        if (const auto status = statusOf(folder_, name)) {
            // Seconds and nanoseconds are joined into one nanosecond count, so 2 s and 5 ns give
            // 2000000005; the later of the two files wins.
            latest = std::max(latest, std::int64_t{status->st_mtim.tv_sec} * 1'000'000'000 +
                                          status->st_mtim.tv_nsec);
        }
    }
    return latest;
}

void CachedResponseFile::markUsed(std::int64_t nanos) const {
    // The first entry leaves the access time as it is; the second sets the modification time,
    // split so that 1500000000 ns gives 1 s and 500000000 ns.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(nanos / 1'000'000'000), nanos % 1'000'000'000}};
    ::utimensat(folder_, headerName().c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace platform::files
