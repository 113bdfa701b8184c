/*
 * Performs one blocking GET with libcurl, driving an easy handle through a multi handle so the
 * loop here can watch for stalls itself. The header and body callbacks fill one shared Received,
 * and the loop reads its byte count to tell whether anything arrived. httpGet checks the limit,
 * initialises the library once, configures the handles, runs the transfer, turns any failure into
 * a URLError, and finally reads the status, final address and content type back from the handle.
 */
#include "platform/files/HTTPTransfer.hpp"

#include "platform/files/URLError.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <memory>

namespace platform::files {
namespace {

using Steady = std::chrono::steady_clock;

void initialiseOnce() {
    // A function-local static is initialised once even under concurrent first calls, so global
    // initialisation runs once per process.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// What the callbacks collect, and how many bytes arrived so far (the idle watch's progress).
struct Received {
    CachedURLResponse result;
    // Counts header and body bytes alike, so a slow header phase also counts as progress.
    std::uint64_t bytes = 0;
};

size_t appendBody(char* bytes, size_t size, size_t count, void* target) {
    auto* received = static_cast<Received*>(target);
    // Returning any count other than size * count makes libcurl abort the transfer.
    received->result.data.insert(received->result.data.end(), bytes, bytes + size * count);
    received->bytes += size * count;
    return size * count;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// One header line; a status line starts the fields afresh (a redirect's or an interim
// response's fields are not the final response's).
size_t takeHeader(char* bytes, size_t size, size_t count, void* target) {
    auto* received = static_cast<Received*>(target);
    // The line still carries its CR LF ending; trimming strips it from the value.
    const std::string line(bytes, size * count);
    received->bytes += line.size();
    auto& fields = received->result.response.headers;
    const auto colon = line.find(':');
    // A prefix test: "HTTP/1.1 301" clears the redirect's fields before the next response's
    // arrive.
    if (line.rfind("HTTP/", 0) == 0) {
        fields.clear();
    } else if (colon != std::string::npos && colon > 0) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto value = trimmed(line.substr(colon + 1));
        // Names are lowercased, so "ETag" and "etag" merge; a repeated field is joined, as "Vary:
        // a" then "Vary: b" giving "a, b".
        const auto [field, added] = fields.emplace(name, value);
        if (!added) {
            field->second += ", " + value;
        }
    }
    return size * count;
}

// A positive limit, kept between a millisecond and some 31 years (as good as infinite).
Steady::duration idleLimit(double seconds) {
    // 0.0005 becomes 0.001; infinity becomes 1e9 seconds, which still fits in the clock's
    // nanoseconds.
    const double clamped = std::min(std::max(seconds, 0.001), 1e9);
    return std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(clamped));
}

// Owns the handles for one transfer; the destructor detaches the easy handle from the multi handle
// before freeing either.
struct Handles {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    ~Handles() {
        curl_multi_remove_handle(multi, easy);
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

void configure(Handles& handles, const std::string& url, const std::vector<std::string>& lines,
               Steady::duration idle, Received& received, char* message) {
    CURL* h = handles.easy;
    for (const auto& line : lines) {
        // The list is kept in Handles because libcurl uses it during the transfer without copying
        // it.
        handles.headers = curl_slist_append(handles.headers, line.c_str());
    }
    // Connecting gets the same budget as idling, rounded up to whole milliseconds: 1.5 µs gives 1
    // ms.
    const auto connectMs = std::chrono::ceil<std::chrono::milliseconds>(idle).count();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its timeouts, which matters in a threaded process.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, handles.headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, takeHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &received);
    // The buffer must be CURL_ERROR_SIZE long and live until the transfer ends.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, message);
}

// Runs the transfer, failing it once `idle` passes with no byte arriving. (The transfer
// library's own low-speed limit judges a speed averaged over several seconds, so it would
// notice a stall only seconds late, and in whole seconds.)
CURLcode perform(Handles& handles, Steady::duration idle, const Received& received) {
    curl_multi_add_handle(handles.multi, handles.easy);
    auto lastProgress = Steady::now();
    std::uint64_t seen = 0;
    int running = 1;
    while (curl_multi_perform(handles.multi, &running) == CURLM_OK && running > 0) {
        const auto now = Steady::now();
        // Any byte since the last pass, header or body, restarts the idle clock.
        if (received.bytes != seen) {
            seen = received.bytes;
            lastProgress = now;
        }
        if (now - lastProgress >= idle) {
            return CURLE_OPERATION_TIMEDOUT;
        }
        // Waits only for the remaining idle time, and at most a second: with 5 s allowed and 2 s
        // idle, it polls for min(3000, 1000) ms.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(idle - (now - lastProgress));
        curl_multi_poll(handles.multi, nullptr, 0,
                        static_cast<int>(std::min<std::int64_t>(wait.count(), 1000)), nullptr);
    }
    int queued = 0;
    const CURLMsg* done = curl_multi_info_read(handles.multi, &queued);
    // The finished transfer's own result; a failed multi call or a missing message reports a setup
    // failure.
    return done != nullptr && done->msg == CURLMSG_DONE ? done->data.result : CURLE_FAILED_INIT;
}

} // namespace

CachedURLResponse httpGet(const std::string& url, const std::vector<std::string>& headerLines,
                          double idleSeconds) {
    // Comparisons with NaN are false, so the negated test also rejects a NaN.
    if (!(idleSeconds > 0)) { // zero or less, or not a number
        char message[96];
        std::snprintf(message, sizeof message,
                      "The time limit of %g seconds ran out before the transfer began",
                      idleSeconds);
        throw URLError(CURLE_OPERATION_TIMEDOUT, message);
    }
    initialiseOnce();
    Handles handles;
    if (handles.easy == nullptr || handles.multi == nullptr) {
        throw URLError(CURLE_FAILED_INIT, "The transfer could not be set up");
    }
    const auto idle = idleLimit(idleSeconds);
    Received received;
    // Zeroed so an empty buffer shows libcurl reported nothing.
    char message[CURL_ERROR_SIZE] = {};
    configure(handles, url, headerLines, idle, received, message);
    const CURLcode code = perform(handles, idle, received);
    // The loop's own timeout leaves no libcurl message, so one is written here; libcurl's connect
    // timeout brings its own.
    if (code == CURLE_OPERATION_TIMEDOUT && message[0] == '\0') {
        std::snprintf(message, sizeof message, "No data arrived for %g seconds",
                      std::chrono::duration<double>(idle).count());
    }
    if (code != CURLE_OK) {
        throw URLError(code, message[0] != '\0' ? message : curl_easy_strerror(code));
    }
    auto& response = received.result.response;
    char* finalUrl = nullptr;
    char* contentType = nullptr;
    curl_easy_getinfo(handles.easy, CURLINFO_RESPONSE_CODE, &response.statusCode);
    curl_easy_getinfo(handles.easy, CURLINFO_EFFECTIVE_URL, &finalUrl);
    curl_easy_getinfo(handles.easy, CURLINFO_CONTENT_TYPE, &contentType);
    // After redirects this is the last address fetched.
    response.url = finalUrl != nullptr ? finalUrl : url;
    response.contentType = contentType != nullptr ? contentType : "";
    // The request and response times are left for the caller to set.
    return std::move(received.result);
}

} // namespace platform::files
