#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The path of the update request and its one query key.
inline constexpr const char* kSunratePath = "/forum/sunratexml.php";
inline constexpr const char* kSunrateMarkKey = "ud";

struct SunrateServiceSettings {
    std::string database;          // the coefficient server's database, read only
    int workers = 8;               // threads answering requests
    int waitingConnections = 256;  // accepted connections waiting for a worker
    int maxAgeSeconds = 60;        // how long caches may keep an answer
    std::chrono::seconds readTimeout{5};
    std::chrono::seconds writeTimeout{10};
    std::chrono::seconds keepAlive{5};  // an idle connection is closed after this
};

// Serves the update of the sunshine figures over HTTP: GET /forum/sunratexml.php?ud=MARK
// answers every served city changed after MARK as the update answer (200), with an ETag and
// Cache-Control; a missing or non-integer ud is 400, another path 404, another method 405.
// Each request reads the database anew (read-only), so the service keeps no state of its own
// and an import by another process shows in the next answer. One line per request goes to
// `log`, which may be called from several threads at once.
class SunrateService {
public:
    SunrateService(SunrateServiceSettings settings, std::function<void(std::string_view line)> log);
    ~SunrateService();
    SunrateService(const SunrateService&) = delete;
    SunrateService& operator=(const SunrateService&) = delete;

    // Binds host:port (port 0: a free one) and answers the port. AppError when it cannot.
    int Bind(const std::string& host, int port);
    // Answers requests until Stop; requests under way are finished.
    void Run();
    // Safe from any thread, also before Run.
    void Stop();
    bool Running() const;

private:
    struct State;
    std::unique_ptr<State> m;
};
