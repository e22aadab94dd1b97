// The coefficient server under load and against its floor, in one run:
//   64 clients x 100 requests each (a new connection per request, as the program makes them),
//   ud=0 over the delivered cities and a recent mark, on 127.0.0.1: requests per second and the
//   99th-percentile latency, with every error counted;
//   serving ud=0  vs  the same HTTP library answering the same bytes from memory.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "server/SunrateDatabase.h"
#include "server/SunrateService.h"
#include "store/DeliveredDatabase.h"

namespace {

constexpr int kClients = 64;
constexpr int kRequestsPerClient = 100;

// The server's database made by init from a freshly delivered program database; 30 cities
// changed since, to be brought by the recent mark.
struct BenchDatabase {
    BenchDatabase() {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        folder = std::filesystem::temp_directory_path() / "solvane-bench-sunrate";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string delivered = (folder / "tmpData.db").string();
        CreateDeliveredDatabase(delivered, SOLVANE_SOURCE_DIR "/data");
        path = (folder / "sunrate.db").string();
        const std::int64_t now = std::time(nullptr);
        CreateSunrateDatabase(path, delivered, now - 3600);
        std::string csv = "location_id,yearsunrate\n";
        for (int province = 1; province <= 30; ++province)
            csv += std::to_string(province * 100 + 1) + ",4.44\n";
        const std::string csvPath = (folder / "recent.csv").string();
        std::FILE* f = std::fopen(csvPath.c_str(), "w");
        std::fputs(csv.c_str(), f);
        std::fclose(f);
        recentMark = now - 60;
        ImportSunrateCsv(path, csvPath, now);
    }
    ~BenchDatabase() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::string path;
    std::int64_t recentMark = 0;
};

// Runs a service in a thread on a free port of 127.0.0.1.
struct RunningService {
    explicit RunningService(const std::string& database) {
        SunrateServiceSettings settings;
        settings.database = database;
        service = std::make_unique<SunrateService>(settings, [](std::string_view) {});
        port = service->Bind("127.0.0.1", 0);
        thread = std::thread([this] { service->Run(); });
        while (!service->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RunningService() {
        service->Stop();
        thread.join();
    }
    std::unique_ptr<SunrateService> service;
    int port = 0;
    std::thread thread;
};

void BM_SunrateServer_Load64x100(benchmark::State& state) {
    BenchDatabase database;
    RunningService running(database.path);
    const std::string all = "/forum/sunratexml.php?ud=0";
    const std::string recent = "/forum/sunratexml.php?ud=" + std::to_string(database.recentMark);
    std::vector<double> latencies;
    std::atomic<int> errors{0};
    double seconds = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> perClient(kClients);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", running.port);
                client.set_connection_timeout(10);
                for (int r = 0; r < kRequestsPerClient; ++r) {
                    const auto t0 = std::chrono::steady_clock::now();
                    auto answer = client.Get((c + r) % 2 ? recent : all);
                    perClient[c].push_back(std::chrono::duration<double, std::milli>(
                                               std::chrono::steady_clock::now() - t0)
                                               .count());
                    if (!answer || answer->status != 200 || answer->body.size() < 2) ++errors;
                }
            });
        for (auto& t : clients) t.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (auto& l : perClient) latencies.insert(latencies.end(), l.begin(), l.end());
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["requests_per_s"] = latencies.size() / seconds;
    state.counters["p50_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    state.counters["errors"] = errors.load();
    if (errors) state.SkipWithError("some requests failed");
}
BENCHMARK(BM_SunrateServer_Load64x100)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One client asking ud=0 again and again over one connection.
void AskRepeatedly(benchmark::State& state, int port, size_t expectedBytes) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    for (auto _ : state) {
        auto answer = client.Get("/forum/sunratexml.php?ud=0");
        if (!answer || answer->body.size() != expectedBytes) state.SkipWithError("bad answer");
    }
    state.SetBytesProcessed(state.iterations() * expectedBytes);
}

std::string AnswerOfAll(int port) {
    httplib::Client client("127.0.0.1", port);
    auto answer = client.Get("/forum/sunratexml.php?ud=0");
    return answer ? answer->body : "";
}

void BM_SunrateServer_Ud0(benchmark::State& state) {
    BenchDatabase database;
    RunningService running(database.path);
    AskRepeatedly(state, running.port, AnswerOfAll(running.port).size());
}
BENCHMARK(BM_SunrateServer_Ud0)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SunrateServerFloor_SameBytesFromMemory(benchmark::State& state) {
    BenchDatabase database;
    std::string body;
    {
        RunningService running(database.path);
        body = AnswerOfAll(running.port);
    }
    httplib::Server server;
    server.Get("/forum/sunratexml.php", [&body](const httplib::Request&, httplib::Response& r) {
        r.set_content(body, "application/json; charset=utf-8");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    AskRepeatedly(state, port, body.size());
    server.stop();
    thread.join();
}
BENCHMARK(BM_SunrateServerFloor_SameBytesFromMemory)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
