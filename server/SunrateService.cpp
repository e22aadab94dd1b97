#include "server/SunrateService.h"

#include <httplib.h>
#include <sys/socket.h>

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/AppError.h"
#include "server/SunrateDatabase.h"

namespace {

// Far beyond any real request of the update: longer targets or more header lines are refused.
constexpr size_t kMaxTargetLength = 2048;
constexpr size_t kMaxHeaderCount = 64;
// Connections the kernel holds before the server accepts them.
constexpr int kListenBacklog = 1024;

// A fixed number of workers and a bounded queue of accepted connections: when the queue is
// full the accepting thread waits, and further clients wait in the kernel's backlog.
class BoundedPool : public httplib::TaskQueue {
public:
    BoundedPool(size_t workers, size_t queueLimit) : m_limit(queueLimit) {
        for (size_t i = 0; i < workers; ++i) m_threads.emplace_back([this] { Work(); });
    }
    ~BoundedPool() override { shutdown(); }

    void enqueue(std::function<void()> job) override {
        std::unique_lock lock(m_mutex);
        m_roomLeft.wait(lock, [this] { return m_jobs.size() < m_limit || m_stopping; });
        m_jobs.push_back(std::move(job));
        m_jobWaiting.notify_one();
    }

    // Runs what is queued, then ends the workers.
    void shutdown() override {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping && m_threads.empty()) return;
            m_stopping = true;
        }
        m_jobWaiting.notify_all();
        m_roomLeft.notify_all();
        for (auto& t : m_threads) t.join();
        m_threads.clear();
    }

private:
    void Work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_jobWaiting.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
                if (m_jobs.empty()) return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            m_roomLeft.notify_one();
            job();
        }
    }

    size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_jobWaiting, m_roomLeft;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

std::string EntityTag(const std::string& body) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

struct AnswerText {
    std::string body;
    std::string tag;
};

// Readers of the database, one per worker that needs one, reused across requests. Each keeps
// the answers it made for a few marks for as long as the database has not changed since: the
// answer is the same bytes, and the check costs one statement.
class ReaderPool {
public:
    explicit ReaderPool(std::string path) : m_path(std::move(path)) {}

    std::shared_ptr<const AnswerText> AnswerAfter(std::int64_t mark) {
        std::unique_ptr<Pooled> pooled = Take();
        auto answer = pooled->AnswerAfter(mark);  // a failing reader is dropped
        std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(pooled));
        return answer;
    }

private:
    static constexpr size_t kKeptAnswers = 8;

    struct Pooled {
        explicit Pooled(const std::string& path) : reader(path) {}

        std::shared_ptr<const AnswerText> AnswerAfter(std::int64_t mark) {
            const std::int64_t now = reader.DataVersion();
            if (now != version || answers.size() >= kKeptAnswers) answers.clear();
            version = now;
            if (const auto it = answers.find(mark); it != answers.end()) return it->second;
            auto answer = std::make_shared<AnswerText>();
            answer->body = SunshineAnswerText(reader.ChangesAfter(mark));
            answer->tag = EntityTag(answer->body);
            answers.emplace(mark, answer);
            return answer;
        }

        SunrateReader reader;
        std::int64_t version = -1;
        std::map<std::int64_t, std::shared_ptr<const AnswerText>> answers;
    };

    std::unique_ptr<Pooled> Take() {
        {
            std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                auto pooled = std::move(m_idle.back());
                m_idle.pop_back();
                return pooled;
            }
        }
        return std::make_unique<Pooled>(m_path);
    }

    std::string m_path;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Pooled>> m_idle;
};

// A decimal integer of 64 bits, optionally negative, nothing else.
std::optional<std::int64_t> ParseMark(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

bool Matches(const std::string& ifNoneMatch, const std::string& tag) {
    if (ifNoneMatch.empty()) return false;
    if (ifNoneMatch.find('*') != std::string::npos) return true;
    return ifNoneMatch.find(tag) != std::string::npos;
}

void Refuse(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text + "\n", "text/plain; charset=utf-8");
}

// A text of the request as it may appear in a log line: at most 256 bytes, control bytes,
// quotes and backslashes escaped, so that a client cannot forge lines.
std::string Printable(const std::string& text) {
    constexpr size_t kShown = 256;
    std::string out;
    for (const unsigned char c : text.substr(0, kShown)) {
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return text.size() > kShown ? out + "..." : out;
}

thread_local std::chrono::steady_clock::time_point t_requestStart;

}  // namespace

struct SunrateService::State {
    SunrateServiceSettings settings;
    std::function<void(std::string_view)> log;
    ReaderPool readers;
    httplib::Server server;
    int listeningSocket = -1;

    State(SunrateServiceSettings s, std::function<void(std::string_view)> l)
        : settings(std::move(s)), log(std::move(l)), readers(settings.database) {}

    void Answer(const httplib::Request& request, httplib::Response& response) {
        if (request.get_param_value_count(kSunrateMarkKey) != 1)
            return Refuse(response, 400, "缺少参数 ud（更新标记，一个整数）。");
        const auto mark = ParseMark(request.get_param_value(kSunrateMarkKey));
        if (!mark) return Refuse(response, 400, "参数 ud 必须是一个整数。");

        const std::shared_ptr<const AnswerText> answer = readers.AnswerAfter(*mark);
        const std::string& tag = answer->tag;
        response.set_header("ETag", tag);
        response.set_header("Cache-Control",
                            "public, max-age=" + std::to_string(settings.maxAgeSeconds));
        if (Matches(request.get_header_value("If-None-Match"), tag)) {
            response.status = 304;
            return;
        }
        response.status = 200;
        response.set_content(answer->body, "application/json; charset=utf-8");
    }

    httplib::Server::HandlerResponse Screen(const httplib::Request& request,
                                            httplib::Response& response) {
        t_requestStart = std::chrono::steady_clock::now();
        if (request.target.size() > kMaxTargetLength) {
            Refuse(response, 414, "请求的地址太长。");
        } else if (request.headers.size() > kMaxHeaderCount) {
            Refuse(response, 431, "请求的头部太多。");
        } else if (request.path != kSunratePath) {
            Refuse(response, 404, "没有这个地址。");
        } else if (request.method != "GET" && request.method != "HEAD") {
            response.set_header("Allow", "GET, HEAD");
            Refuse(response, 405, "只接受 GET 请求。");
        } else {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        return httplib::Server::HandlerResponse::Handled;
    }

    void Log(const httplib::Request& request, const httplib::Response& response) {
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - t_requestStart)
                              .count();
        char tail[64];
        std::snprintf(tail, sizeof tail, "\" %d %zu %.2fms", response.status, response.body.size(),
                      ms);
        log(request.remote_addr + " " + std::to_string(request.remote_port) + " \"" +
            Printable(request.method) + " " + Printable(request.target) + " " +
            Printable(request.version) + tail);
    }
};

SunrateService::SunrateService(SunrateServiceSettings settings,
                               std::function<void(std::string_view)> log)
    : m(std::make_unique<State>(std::move(settings), std::move(log))) {
    State& s = *m;
    const size_t workers = std::max(1, s.settings.workers);
    const size_t waiting = std::max(1, s.settings.waitingConnections);
    s.server.new_task_queue = [workers, waiting] { return new BoundedPool(workers, waiting); };
    s.server.set_read_timeout(s.settings.readTimeout);
    s.server.set_write_timeout(s.settings.writeTimeout);
    s.server.set_keep_alive_timeout(s.settings.keepAlive.count());
    s.server.set_keep_alive_max_count(100);
    s.server.set_payload_max_length(1024);  // the update sends no body
    s.server.set_tcp_nodelay(true);
    // A port already in use is an error (no SO_REUSEPORT); the socket is kept to widen the
    // library's short listen backlog.
    s.server.set_socket_options([&s](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        s.listeningSocket = socket;
    });
    s.server.set_pre_routing_handler(
        [&s](const httplib::Request& q, httplib::Response& r) { return s.Screen(q, r); });
    s.server.Get(kSunratePath,
                 [&s](const httplib::Request& q, httplib::Response& r) { s.Answer(q, r); });
    s.server.set_exception_handler(
        [&s](const httplib::Request&, httplib::Response& r, std::exception_ptr error) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            s.log("error: " + what);
            Refuse(r, 500, "服务器无法读取数据库。");
        });
    s.server.set_logger(
        [&s](const httplib::Request& q, const httplib::Response& r) { s.Log(q, r); });
}

SunrateService::~SunrateService() { Stop(); }

int SunrateService::Bind(const std::string& host, int port) {
    const int bound = port == 0 ? m->server.bind_to_any_port(host)
                                : (m->server.bind_to_port(host, port) ? port : -1);
    if (bound < 0)
        throw AppError("无法在 " + host + ":" + std::to_string(port) +
                       " 上监听（地址无效或端口已被占用）。");
    if (m->listeningSocket >= 0) ::listen(m->listeningSocket, kListenBacklog);
    return bound;
}

void SunrateService::Run() { m->server.listen_after_bind(); }

void SunrateService::Stop() { m->server.stop(); }

bool SunrateService::Running() const { return m->server.is_running(); }
