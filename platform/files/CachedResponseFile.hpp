#pragma once

#include "platform/files/URLResponse.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::files {

// One kept response on disk, in a folder held open (the cache's private folder) and reached only
// through it: "<stem>.body" holds its data and "<stem>.json" the request's address, the
// response's fields and its times. Each file is replaced whole (written aside,
// then renamed), the body first, so a header is only ever seen beside its complete body. The
// header's modification time records the entry's last use, so a later run knows the order.
// No link is followed: a link in the place of either file is neither read nor touched.
class CachedResponseFile {
public:
    CachedResponseFile(int folder, std::string stem) : folder_(folder), stem_(std::move(stem)) {}

    // The response kept for this address; nothing when the files are missing, unreadable or
    // hold another address. Fields of the wrong kind, and the fields an entry written before
    // header fields and times were kept lacks, read as absent: such a response is never fresh.
    std::optional<CachedURLResponse> read(const std::string& url) const;
    // Whether the header names this address.
    bool holds(const std::string& url) const;

    bool write(const std::string& url, const CachedURLResponse& cached) const;
    // Replaces the header only; the body on disk stays.
    bool writeHeader(const std::string& url, const CachedURLResponse& cached) const;
    void remove() const;

    // Bytes both files take (0 when neither exists).
    std::uint64_t size() const;
    // The last use as recorded (nanoseconds since 1970); 0 when neither file exists.
    std::int64_t lastUse() const;
    void markUsed(std::int64_t nanos) const;

private:
    std::string headerName() const { return stem_ + ".json"; }
    std::string bodyName() const { return stem_ + ".body"; }

    int folder_;
    std::string stem_;
};

} // namespace platform::files
