#include "server/SunrateService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "app/AppError.h"
#include "server/SunrateAnswers.h"

namespace {

using Clock = std::chrono::steady_clock;

// Connections the kernel holds before the server accepts them.
constexpr int kListenBacklog = 1024;
// Room in a connection's memory beyond the head: the library's own records and the reply's head.
constexpr std::size_t kConnectionMemoryBeyondHead = 8192;
// How often connections are checked against their head deadline.
constexpr auto kSweepInterval = std::chrono::milliseconds(200);
// How long requests under way may take to finish once the service stops.
constexpr auto kStopGrace = std::chrono::milliseconds(1000);
constexpr std::int64_t kNoDeadline = INT64_MAX;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

// One client connection; its socket is shut down by the sweeper when its head is late.
struct Connection {
    int fd = -1;
    std::string address = "-";
    int port = 0;
    std::atomic<std::int64_t> headDeadlineNs{kNoDeadline};
    std::atomic<bool> timedOut{false};
    bool requestSeen = false;  // a request line arrived on it
};

// One request, from its request line to its completion.
struct Request {
    std::string target;
    std::string method = "-";
    std::string version = "-";
    Clock::time_point start = Clock::now();
    int status = 0;  // the status this service queued; 0 when the library answered itself
    std::size_t bytes = 0;
    bool headSeen = false;
    bool handled = false;
};

void FreeHeldAnswer(void* held) { delete static_cast<std::shared_ptr<const SunrateAnswer>*>(held); }

MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, size_t keySize,
                         const char* value, size_t valueSize) {
    auto& headers = *static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
    headers.emplace_back(std::string(key, keySize),
                         value ? std::string(value, valueSize) : std::string());
    return MHD_YES;
}

std::string TerminationText(MHD_RequestTerminationCode code, bool timedOut) {
    if (timedOut) return " 请求头超时，已断开";
    switch (code) {
        case MHD_REQUEST_TERMINATED_COMPLETED_OK:
            return "";
        case MHD_REQUEST_TERMINATED_TIMEOUT_REACHED:
            return " 连接空闲超时，已断开";
        case MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN:
            return " 服务停止，已断开";
        case MHD_REQUEST_TERMINATED_CLIENT_ABORT:
        case MHD_REQUEST_TERMINATED_READ_ERROR:
            return " 客户端断开";
        default:
            return " 请求有误，已断开";
    }
}

}  // namespace

struct SunrateService::State {
    SunrateServiceSettings settings;
    std::function<void(std::string_view)> log;
    SunrateAnswers answers;
    int listenFd = -1;
    int family = AF_INET;

    std::mutex runMutex;
    std::condition_variable stopRequested;
    bool stopping = false;
    std::atomic<bool> running{false};

    std::mutex connectionsMutex;
    std::unordered_set<Connection*> connections;

    State(SunrateServiceSettings s, std::function<void(std::string_view)> l)
        : settings(std::move(s)),
          log(std::move(l)),
          answers(settings.database, settings.cacheBytes,
                  [this](std::string_view line) { Log(line); }) {}

    void Log(std::string_view line) { log(LocalTimeText() + " " + std::string(line)); }

    std::int64_t HeadTimeoutNs() const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(settings.headTimeout).count();
    }

    // --- connections -----------------------------------------------------------------------

    void Started(MHD_Connection* c, void** socketContext) {
        auto* connection = new Connection;
        if (const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD))
            connection->fd = info->connect_fd;
        if (const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
            char text[INET6_ADDRSTRLEN] = "-";
            const sockaddr* address = info->client_addr;
            if (address->sa_family == AF_INET) {
                const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
                inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
                connection->port = ntohs(v4->sin_port);
            } else if (address->sa_family == AF_INET6) {
                const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
                inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
                connection->port = ntohs(v6->sin6_port);
            }
            connection->address = text;
        }
        connection->headDeadlineNs = NowNs() + HeadTimeoutNs();
        *socketContext = connection;
        std::lock_guard lock(connectionsMutex);
        connections.insert(connection);
    }

    // The library calls this before it closes the socket: once out of the set, the sweeper
    // never touches the descriptor again.
    void Closed(void** socketContext) {
        auto* connection = static_cast<Connection*>(*socketContext);
        if (!connection) return;
        {
            std::lock_guard lock(connectionsMutex);
            connections.erase(connection);
        }
        if (connection->timedOut && !connection->requestSeen)
            Log(connection->address + " " + std::to_string(connection->port) +
                " \"-\" - 0 请求头超时，已断开");
        delete connection;
        *socketContext = nullptr;
    }

    // Shuts the sockets of connections whose head is late: the event loop then sees the end
    // of the connection and closes it.
    void Sweep() {
        const std::int64_t now = NowNs();
        std::lock_guard lock(connectionsMutex);
        for (Connection* connection : connections) {
            if (connection->headDeadlineNs.load() > now || connection->timedOut) continue;
            connection->timedOut = true;
            shutdown(connection->fd, SHUT_RDWR);
        }
    }

    static Connection* ConnectionOf(MHD_Connection* c) {
        const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Connection*>(info->socket_context) : nullptr;
    }

    // --- requests ----------------------------------------------------------------------------

    void* RequestLine(const char* uri, MHD_Connection* c) {
        auto* request = new Request;
        request->target = uri ? uri : "";
        if (Connection* connection = ConnectionOf(c)) connection->requestSeen = true;
        return request;
    }

    MHD_Result Queue(MHD_Connection* c, Request& request, MHD_Response* response, int status) {
        request.status = status;
        const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(status), response);
        MHD_destroy_response(response);
        return queued;
    }

    MHD_Result Refuse(MHD_Connection* c, Request& request, int status, const std::string& text,
                      const std::string& allow = {}) {
        const std::string body = text + "\n";
        MHD_Response* response = MHD_create_response_from_buffer(
            body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
        if (!allow.empty()) MHD_add_response_header(response, "Allow", allow.c_str());
        // A client that sent a head beyond the limits gets no second request on this connection.
        if (status == 414 || status == 431)
            MHD_add_response_header(response, "Connection", "close");
        request.bytes = body.size();
        return Queue(c, request, response, status);
    }

    MHD_Result Answer(MHD_Connection* c, Request& request, std::int64_t mark) {
        std::shared_ptr<const SunrateAnswer> answer;
        try {
            answer = answers.After(mark);
        } catch (const std::exception& e) {
            Log(std::string("错误：") + e.what());
            return Refuse(c, request, 500, "服务器无法读取数据库。");
        }
        const std::string cacheControl =
            "public, max-age=" + std::to_string(settings.maxAgeSeconds);
        const char* ifNoneMatch = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "If-None-Match");
        MHD_Response* response = nullptr;
        int status = 200;
        if (ifNoneMatch && MatchesEntityTag(ifNoneMatch, answer->tag)) {
            status = 304;
            response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        } else {
            // The body is the kept answer itself; the response holds it until it is sent.
            auto* held = new std::shared_ptr<const SunrateAnswer>(answer);
            response = MHD_create_response_from_buffer_with_free_callback_cls(
                answer->body.size(), const_cast<char*>(answer->body.data()), &FreeHeldAnswer, held);
            if (!response) delete held;
            request.bytes = answer->body.size();
        }
        if (!response) return MHD_NO;
        MHD_add_response_header(response, "ETag", answer->tag.c_str());
        MHD_add_response_header(response, "Cache-Control", cacheControl.c_str());
        if (status == 200)
            MHD_add_response_header(response, "Content-Type", "application/json; charset=utf-8");
        return Queue(c, request, response, status);
    }

    MHD_Result Handle(MHD_Connection* c, const char* method, const char* version,
                      size_t* uploadSize, void** requestContext) {
        auto* request = static_cast<Request*>(*requestContext);
        if (!request) *requestContext = request = new Request;
        if (!request->headSeen) {
            // The head is complete. GET and HEAD are answered once the library has seen the end
            // of the request (the next call), so that the connection can be kept alive; other
            // methods are refused at once, without reading a body.
            request->headSeen = true;
            request->method = method ? method : "-";
            request->version = version ? version : "-";
            if (Connection* connection = ConnectionOf(c)) connection->headDeadlineNs = kNoDeadline;
            if (request->method == "GET" || request->method == "HEAD") return MHD_YES;
        } else if (*uploadSize != 0) {
            *uploadSize = 0;  // the update sends no body: whatever comes is dropped
            return MHD_YES;
        }
        if (request->handled) return MHD_YES;
        request->handled = true;

        SunrateRequestHead head{request->method, request->target, {}};
        MHD_get_connection_values_n(c, MHD_HEADER_KIND, &CollectHeader, &head.headers);
        const SunrateRoute route = RouteSunrateRequest(head, settings.headLimitBytes);
        if (!route.mark) return Refuse(c, *request, route.status, route.text, route.allow);
        return Answer(c, *request, *route.mark);
    }

    void Completed(MHD_Connection* c, void** requestContext, MHD_RequestTerminationCode code) {
        std::unique_ptr<Request> request(static_cast<Request*>(*requestContext));
        *requestContext = nullptr;
        Connection* connection = ConnectionOf(c);
        if (connection) connection->requestSeen = false;  // the next request has its own line
        if (connection && !connection->timedOut)
            connection->headDeadlineNs =
                NowNs() + HeadTimeoutNs() +
                std::chrono::duration_cast<std::chrono::nanoseconds>(settings.idleTimeout).count();
        if (!request) return;
        int status = request->status;
        if (status == 0)
            if (const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_HTTP_STATUS))
                status = static_cast<int>(info->http_status);
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - request->start).count();
        char tail[64];
        std::snprintf(tail, sizeof tail, "\" %s %zu %.2fms",
                      status ? std::to_string(status).c_str() : "-", request->bytes, ms);
        Log((connection ? connection->address + " " + std::to_string(connection->port) : "- 0") +
            " \"" + PrintableRequestText(request->method) + " " +
            PrintableRequestText(request->target) + " " + PrintableRequestText(request->version) +
            tail + TerminationText(code, connection && connection->timedOut));
    }
};

SunrateService::SunrateService(SunrateServiceSettings settings,
                               std::function<void(std::string_view)> log)
    : m(std::make_unique<State>(std::move(settings), std::move(log))) {}

SunrateService::~SunrateService() {
    Stop();
    if (m->listenFd >= 0) close(m->listenFd);
}

int SunrateService::Bind(const std::string& host, int port) {
    const std::string where = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        throw AppError("无法在 " + where + " 上监听：找不到这个地址。");
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);
    const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw AppError("无法在 " + where + " 上监听：无法创建套接字。");
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, kListenBacklog) != 0) {
        const int error = errno;
        close(fd);
        throw AppError("无法在 " + where + " 上监听（" +
                       (error == EADDRINUSE      ? std::string("端口已被占用")
                        : error == EACCES        ? std::string("没有权限使用这个端口")
                        : error == EADDRNOTAVAIL ? std::string("本机没有这个地址")
                                                 : "地址无效或端口已被占用") +
                       "）。");
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    m->listenFd = fd;
    m->family = found->ai_family;
    return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

void SunrateService::Run() {
    State& s = *m;
    if (s.listenFd < 0) throw AppError("服务还没有绑定地址。");
    {
        std::lock_guard lock(s.runMutex);
        if (s.stopping) return;
    }
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC;
    if (s.family == AF_INET6) flags |= MHD_USE_IPv6;
    const auto threads = static_cast<unsigned>(std::max(1, s.settings.workers));
    auto value = [](auto number) { return static_cast<intptr_t>(number); };
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_LISTEN_SOCKET, value(s.listenFd), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, value(std::max(1, s.settings.maxConnections)), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT,
         value(std::max(0, s.settings.maxConnectionsPerAddress)), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, value(s.settings.idleTimeout.count()), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT,
         value(s.settings.headLimitBytes + kConnectionMemoryBeyondHead), nullptr}};
    if (threads > 1) options.push_back({MHD_OPTION_THREAD_POOL_SIZE, value(threads), nullptr});
    options.push_back({MHD_OPTION_END, 0, nullptr});
    MHD_Daemon* daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr,
        [](void* cls, MHD_Connection* c, const char*, const char* method, const char* version,
           const char*, size_t* uploadSize, void** requestContext) {
            return static_cast<State*>(cls)->Handle(c, method, version, uploadSize, requestContext);
        },
        &s, MHD_OPTION_ARRAY, options.data(), MHD_OPTION_URI_LOG_CALLBACK,
        static_cast<void* (*)(void*, const char*, MHD_Connection*)>(
            [](void* cls, const char* uri, MHD_Connection* c) {
                return static_cast<State*>(cls)->RequestLine(uri, c);
            }),
        &s, MHD_OPTION_NOTIFY_COMPLETED,
        static_cast<MHD_RequestCompletedCallback>([](void* cls, MHD_Connection* c,
                                                     void** requestContext,
                                                     MHD_RequestTerminationCode code) {
            static_cast<State*>(cls)->Completed(c, requestContext, code);
        }),
        &s, MHD_OPTION_NOTIFY_CONNECTION,
        static_cast<MHD_NotifyConnectionCallback>([](void* cls, MHD_Connection* c,
                                                     void** socketContext,
                                                     MHD_ConnectionNotificationCode code) {
            if (code == MHD_CONNECTION_NOTIFY_STARTED)
                static_cast<State*>(cls)->Started(c, socketContext);
            else
                static_cast<State*>(cls)->Closed(socketContext);
        }),
        &s, MHD_OPTION_END);
    if (!daemon) throw AppError("无法启动 HTTP 服务（连接数上限或线程数超出了系统的限制）。");
    s.running = true;
    {
        std::unique_lock lock(s.runMutex);
        while (!s.stopping) {
            s.stopRequested.wait_for(lock, kSweepInterval);
            lock.unlock();
            s.Sweep();
            lock.lock();
        }
    }
    // No new connections; those under way get a moment to finish.
    MHD_quiesce_daemon(daemon);
    for (const auto until = Clock::now() + kStopGrace; Clock::now() < until;) {
        const auto* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
        if (!info || info->num_connections == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    MHD_stop_daemon(daemon);
    s.running = false;
}

void SunrateService::Stop() {
    std::lock_guard lock(m->runMutex);
    m->stopping = true;
    m->stopRequested.notify_all();
}

bool SunrateService::Running() const { return m->running; }
