#include "platform/files/CachedResponseFile.hpp"

#include "platform/files/ReplacingWrite.hpp"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {
namespace {

std::optional<std::vector<std::uint8_t>> readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> data(static_cast<size_t>(file.tellg()));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(data.data()),
                   static_cast<std::streamsize>(data.size()))) {
        return std::nullopt;
    }
    return data;
}

nlohmann::json readHeader(const std::string& path) {
    std::ifstream file(path);
    return nlohmann::json::parse(file, nullptr, false);
}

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

std::optional<struct stat> statusOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? std::optional(status) : std::nullopt;
}

} // namespace

std::optional<CachedURLResponse> CachedResponseFile::read(const std::string& url) const {
    const auto header = readHeader(headerPath());
    const auto status = namesAddress(header, url) ? header.find("status") : header.end();
    if (status == header.end() || !status->is_number_integer()) {
        return std::nullopt;
    }
    auto data = readWhole(bodyPath());
    if (!data) {
        return std::nullopt;
    }
    CachedURLResponse cached;
    cached.data = std::move(*data);
    cached.response.url = field<std::string>(header, "url", url);
    cached.response.statusCode = status->get<long>();
    cached.response.contentType = field<std::string>(header, "contentType", "");
    cached.response.headers = headerFields(header);
    cached.requestTime = field<std::int64_t>(header, "requestTime", 0);
    cached.responseTime = field<std::int64_t>(header, "responseTime", 0);
    return cached;
}

bool CachedResponseFile::holds(const std::string& url) const {
    return namesAddress(readHeader(headerPath()), url);
}

bool CachedResponseFile::write(const std::string& url, const CachedURLResponse& cached) const {
    return writeReplacing(bodyPath(), cached.data) && writeHeader(url, cached);
}

bool CachedResponseFile::writeHeader(const std::string& url,
                                     const CachedURLResponse& cached) const {
    const auto text = nlohmann::json{{"request", url},
                                     {"url", cached.response.url},
                                     {"status", cached.response.statusCode},
                                     {"contentType", cached.response.contentType},
                                     {"headers", cached.response.headers},
                                     {"requestTime", cached.requestTime},
                                     {"responseTime", cached.responseTime}}
                          .dump();
    return writeReplacing(headerPath(),
                          {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void CachedResponseFile::remove() const {
    ::unlink(headerPath().c_str());
    ::unlink(bodyPath().c_str());
}

std::uint64_t CachedResponseFile::size() const {
    std::uint64_t total = 0;
    for (const auto& path : {headerPath(), bodyPath()}) {
        if (const auto status = statusOf(path)) {
            total += static_cast<std::uint64_t>(status->st_size);
        }
    }
    return total;
}

std::int64_t CachedResponseFile::lastUse() const {
    std::int64_t latest = 0;
    for (const auto& path : {headerPath(), bodyPath()}) {
        if (const auto status = statusOf(path)) {
            latest = std::max(latest, std::int64_t{status->st_mtim.tv_sec} * 1'000'000'000 +
                                          status->st_mtim.tv_nsec);
        }
    }
    return latest;
}

void CachedResponseFile::markUsed(std::int64_t nanos) const {
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(nanos / 1'000'000'000), nanos % 1'000'000'000}};
    ::utimensat(AT_FDCWD, headerPath().c_str(), times, 0);
}

} // namespace platform::files
