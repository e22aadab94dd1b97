#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The product's update endpoint on 127.0.0.1, a real HTTP server on a free port in a thread of
// the test: answers every request of "/forum/sunratexml.php" with the status and body set last
// and records the "ud" of each request. Requests to loopback addresses bypass any proxy.
class LoopbackUpdateServer {
public:
    LoopbackUpdateServer();
    ~LoopbackUpdateServer();
    LoopbackUpdateServer(const LoopbackUpdateServer&) = delete;
    LoopbackUpdateServer& operator=(const LoopbackUpdateServer&) = delete;

    // "127.0.0.1:<port>", the web host to configure.
    std::string Host() const;
    void Answer(int status, std::string body);
    // From now on answers 200 with `bytes` blanks, sent in pieces as the client reads them,
    // with their length announced in the header or without it (chunked).
    void AnswerBlanks(std::size_t bytes, bool announced);
    // The same, with a pause after every MiB: an answer that comes slowly.
    void AnswerBlanksSlowly(std::size_t bytes, int pauseMs);
    // Bytes of body the last answer of blanks got out before the client stopped reading.
    std::size_t BytesSent() const;
    std::vector<std::string> Marks() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A port on 127.0.0.1 that is bound but never listened on: connecting to it is refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_socket;
    int m_port = 0;
};

// A TCP service on 127.0.0.1 that is no web server: to every connection it writes `reply` once
// the request is in, then closes it, or keeps it open and silent until the end when `hold`.
class RawLoopbackServer {
public:
    RawLoopbackServer(std::string reply, bool hold);
    ~RawLoopbackServer();
    RawLoopbackServer(const RawLoopbackServer&) = delete;
    RawLoopbackServer& operator=(const RawLoopbackServer&) = delete;

    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    void Serve();

    std::string m_reply;
    bool m_hold;
    int m_socket;
    int m_port = 0;
    std::vector<int> m_open;
    std::thread m_thread;
};
