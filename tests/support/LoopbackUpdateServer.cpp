#include "support/LoopbackUpdateServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
};

LoopbackUpdateServer::LoopbackUpdateServer() : m_state(std::make_unique<State>()) {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    State& s = *m_state;
    s.server.Get("/forum/sunratexml.php",
                 [&s](const httplib::Request& request, httplib::Response& response) {
                     std::lock_guard lock(s.mutex);
                     s.marks.push_back(request.get_param_value("ud"));
                     response.status = s.status;
                     response.set_content(s.body, "application/json; charset=utf-8");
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
}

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
