#include "update/HttpGet.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <new>

#include "app/AppError.h"
#include "update/TransferProgress.h"

namespace {

std::atomic<long> g_stallSeconds{0};

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

void InitCurlOnce() {
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK)
        throw AppError("无法启动 HTTP 客户端（错误码 " + std::to_string(rc) + "）。");
}

struct Collector {
    std::string* body;
    std::size_t limit;
    bool tooLarge = false;
};

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto& collector = *static_cast<Collector*>(user);
    const size_t bytes = size * count;
    if (bytes > collector.limit - collector.body->size()) {
        collector.tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    try {
        collector.body->append(data, bytes);
        return bytes;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// What went wrong, in the user's words; the client's code is kept for whoever looks further.
std::string DescribeFailure(CURLcode rc) {
    std::string text;
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
            text = "找不到服务器的主机名";
            break;
        case CURLE_COULDNT_RESOLVE_PROXY:
            text = "找不到代理服务器的主机名";
            break;
        case CURLE_COULDNT_CONNECT:
            text = "无法连接到服务器";
            break;
        case CURLE_OPERATION_TIMEDOUT:
            text = "服务器没有在规定的时间内回答（超时）";
            break;
        case CURLE_GOT_NOTHING:
            text = "服务器没有回答就断开了连接";
            break;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            text = "与服务器的连接中断了";
            break;
        case CURLE_URL_MALFORMAT:
            text = "地址无效，请检查设置中的服务器地址";
            break;
        // The address is always "http://": curl names an answer without an HTTP status line
        // (HTTP/0.9, or another service on that port) an unsupported protocol.
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
            text = "服务器的回答不是 HTTP 回答，该地址上可能是别的服务";
            break;
        case CURLE_OUT_OF_MEMORY:
        case CURLE_WRITE_ERROR:
            text = "内存不足，无法接收回答";
            break;
        default:
            text = "网络请求失败";
    }
    return text + "（错误码 " + std::to_string(rc) + "）";
}

// Reports the bytes received and ends the transfer when the user cancelled.
int ReportTransfer(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto& progress = *static_cast<TransferProgress*>(user);
    progress.Report(
        received > 0 ? TransferProgress::Stage::Receiving : TransferProgress::Stage::Connecting,
        static_cast<std::uint64_t>(received), static_cast<std::uint64_t>(total));
    return progress.Cancelled() ? 1 : 0;
}

long StallSeconds() {
    const long testing = g_stallSeconds.load();
    return testing > 0 ? testing : static_cast<long>(kHttpStallTimeout.count());
}

std::string LimitText(std::size_t bytes) {
    return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                  : std::to_string(bytes) + " 字节";
}

}  // namespace

void SetHttpStallTimeoutForTesting(std::chrono::seconds stall) {
    g_stallSeconds.store(static_cast<long>(stall.count()));
}

HttpAnswer HttpGet(const std::string& url, std::size_t maxBodyBytes, TransferProgress* progress) {
    InitCurlOnce();
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) throw AppError("无法为 '" + url + "' 启动 HTTP 客户端。");

    HttpAnswer answer;
    Collector collector{&answer.body, maxBodyBytes};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::chrono::milliseconds(kHttpConnectTimeout).count()));
    // Less than a byte a second for the stall time counts as a time-out.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, StallSeconds());
    // An announced length above the limit ends the transfer before any byte is read.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBodyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &collector);
    if (progress) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, ReportTransfer);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, progress);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_ABORTED_BY_CALLBACK && progress) progress->StopIfCancelled();
    if (collector.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        throw AppError("来自 '" + url + "' 的回答超过了 " + LimitText(maxBodyBytes) +
                       " 的上限，已停止读取。");
    if (rc != CURLE_OK) throw AppError("请求 '" + url + "' 失败：" + DescribeFailure(rc) + "。");
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}
