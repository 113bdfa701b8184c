#include "platform/files/URLSession.hpp"

#include <curl/curl.h>
#include <memory>

namespace platform::files {
namespace {

void initialiseOnce() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

size_t appendBody(char* bytes, size_t size, size_t count, void* target) {
    auto* data = static_cast<std::vector<std::uint8_t>*>(target);
    data->insert(data->end(), bytes, bytes + size * count);
    return size * count;
}

} // namespace

CachedURLResponse URLSession::data(const std::string& url, double timeoutSeconds) const {
    if (cache_ != nullptr) {
        if (auto cached = cache_->cachedResponse(url)) {
            return *cached;
        }
    }
    initialiseOnce();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                                     curl_easy_cleanup);
    if (!handle) {
        throw URLError(CURLE_FAILED_INIT, "The transfer could not be set up");
    }
    CachedURLResponse result;
    char message[CURL_ERROR_SIZE] = {};
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.data);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, message);
    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        throw URLError(code, message[0] != '\0' ? message : curl_easy_strerror(code));
    }
    char* finalUrl = nullptr;
    char* contentType = nullptr;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.response.statusCode);
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &finalUrl);
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
    result.response.url = finalUrl != nullptr ? finalUrl : url;
    result.response.contentType = contentType != nullptr ? contentType : "";
    return result;
}

} // namespace platform::files
