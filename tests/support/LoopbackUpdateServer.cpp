#include "support/LoopbackUpdateServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

struct LoopbackUpdateServer::State {
    httplib::Server server;
    int port = 0;
    std::thread thread;
    mutable std::mutex mutex;
    int status = 200;
    std::string body = "[]";
    std::vector<std::string> marks;
    std::size_t blanks = 0;
    bool announced = false;
    int pauseMs = 0;
    std::atomic<std::size_t> sent{0};
};

namespace {

constexpr std::size_t kBlankPiece = 1 << 20;

}  // namespace

LoopbackUpdateServer::LoopbackUpdateServer() : m_state(std::make_unique<State>()) {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    State& s = *m_state;
    s.server.Get("/forum/sunratexml.php",
                 [&s](const httplib::Request& request, httplib::Response& response) {
                     std::lock_guard lock(s.mutex);
                     s.marks.push_back(request.get_param_value("ud"));
                     response.status = s.status;
                     if (s.blanks == 0) {
                         response.set_content(s.body, "application/json; charset=utf-8");
                         return;
                     }
                     s.sent = 0;
                     auto provide = [&s, total = s.blanks, pause = s.pauseMs](
                                        size_t offset, httplib::DataSink& sink) {
                         if (pause > 0 && offset > 0)
                             std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                         static const std::string piece(kBlankPiece, ' ');
                         if (offset >= total) {
                             sink.done();
                             return true;
                         }
                         const size_t n = std::min(kBlankPiece, total - offset);
                         if (!sink.write(piece.data(), n)) return false;
                         s.sent += n;
                         return true;
                     };
                     if (s.announced)
                         response.set_content_provider(
                             s.blanks, "application/json",
                             [provide](size_t offset, size_t, httplib::DataSink& sink) {
                                 return provide(offset, sink);
                             });
                     else
                         response.set_chunked_content_provider("application/json", provide);
                 });
    s.port = s.server.bind_to_any_port("127.0.0.1");
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    while (!s.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackUpdateServer::~LoopbackUpdateServer() {
    m_state->server.stop();
    m_state->thread.join();
}

std::string LoopbackUpdateServer::Host() const {
    return "127.0.0.1:" + std::to_string(m_state->port);
}

void LoopbackUpdateServer::Answer(int status, std::string body) {
    std::lock_guard lock(m_state->mutex);
    m_state->status = status;
    m_state->body = std::move(body);
    m_state->blanks = 0;
}

void LoopbackUpdateServer::AnswerBlanks(std::size_t bytes, bool announced) {
    std::lock_guard lock(m_state->mutex);
    m_state->status = 200;
    m_state->blanks = bytes;
    m_state->announced = announced;
    m_state->pauseMs = 0;
}

void LoopbackUpdateServer::AnswerBlanksSlowly(std::size_t bytes, int pauseMs) {
    AnswerBlanks(bytes, true);
    std::lock_guard lock(m_state->mutex);
    m_state->pauseMs = pauseMs;
}

std::size_t LoopbackUpdateServer::BytesSent() const { return m_state->sent; }

std::vector<std::string> LoopbackUpdateServer::Marks() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->marks;
}

RefusingPort::RefusingPort() : m_socket(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() { close(m_socket); }

RawLoopbackServer::RawLoopbackServer(std::string reply, bool hold)
    : m_reply(std::move(reply)), m_hold(hold), m_socket(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    listen(m_socket, 4);
    m_thread = std::thread([this] { Serve(); });
}

void RawLoopbackServer::Serve() {
    for (;;) {
        const int client = accept(m_socket, nullptr, nullptr);
        if (client < 0) return;  // the listening socket was shut down
        char request[4096];
        (void)!recv(client, request, sizeof request, 0);
        if (m_hold) {
            m_open.push_back(client);
            continue;
        }
        (void)!send(client, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
        close(client);
    }
}

RawLoopbackServer::~RawLoopbackServer() {
    shutdown(m_socket, SHUT_RDWR);
    m_thread.join();
    close(m_socket);
    for (const int client : m_open) close(client);
}
