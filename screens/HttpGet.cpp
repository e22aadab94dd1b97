#include "screens/HttpGet.h"

#include <curl/curl.h>

#include <memory>
#include <new>

#include "app/AppError.h"

namespace {

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

void InitCurlOnce() {
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK)
        throw AppError(std::string("Cannot start the HTTP client: ") + curl_easy_strerror(rc));
}

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    try {
        static_cast<std::string*>(user)->append(data, size * count);
        return size * count;
    } catch (const std::bad_alloc&) {
        return 0;  // curl ends the transfer with a write error
    }
}

}  // namespace

HttpAnswer HttpGet(const std::string& url) {
    InitCurlOnce();
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) throw AppError("Cannot start the HTTP client for '" + url + "'.");

    HttpAnswer answer;
    char error[CURL_ERROR_SIZE] = "";
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::chrono::milliseconds(kHttpConnectTimeout).count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::chrono::milliseconds(kHttpRequestTimeout).count()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer.body);

    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        std::string detail = curl_easy_strerror(rc);
        if (*error) detail += std::string(" (") + error + ")";
        throw AppError("The request to '" + url + "' failed: " + detail);
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}
