#pragma once

#include "foundation/ByteText.hpp"
#include "platform/files/URLSession.hpp"

#include <optional>
#include <string>

namespace kelvara {

// The shared download cache (100 MB in memory, 1 GB on disk, in "DownloadCache" inside the
// user's caches folder; the least recently used responses go first) and the session that
// keeps responses in it as HTTP's caching rules allow; made once, safe from any thread. Ages
// are measured on the real wall clock (CLOCK_REALTIME), never on the main executor's, which
// may be a script's own: servers date their answers in real time, and kept responses outlive
// the run.
platform::files::URLCache& downloadCache();
const platform::files::URLSession& downloadSession();

// Downloads an HTTP(S) address. A repeated request is answered from the cache while the kept
// response is fresh, or after the server says it has not changed; else it is fetched again.
// `timeoutSeconds` is the longest wait for the next byte (connecting included), so a long
// download that keeps flowing completes. As with process time limits, zero or less, or not a
// number, has run out already: only a fresh cached response can answer, nothing is fetched;
// an infinite limit never runs out. Blocks its thread (call it off the main thread).
// Throws platform::files::URLError when no complete response came.
Data download(const std::string& url, double timeoutSeconds = 60);

// Thrown by `downloadFile` when the data could not be written.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Downloads the address and writes the data to `destination`, replacing any file there;
// without a destination, to the temporary folder under SHA-1 of the address, with the
// preferred extension of `contentType` (a MIME type) when one is given, as a new file private
// to the user that replaces whatever had that name (a link there is never written through).
// Returns the path written. A content type without a known extension stops the process.
std::string downloadFile(const std::string& url,
                         const std::optional<std::string>& destination = std::nullopt,
                         const std::optional<std::string>& contentType = std::nullopt,
                         double timeoutSeconds = 60);

} // namespace kelvara
