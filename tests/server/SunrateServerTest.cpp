#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/AppError.h"
#include "app/UDMMain.h"
#include "server/SunrateDatabase.h"
#include "server/SunrateService.h"
#include "store/DataTable.h"
#include "store/Sqlite.h"
#include "store/UDMSuntime.h"
#include "support/TempFolder.h"
#include "support/TestInstallation.h"
#include "update/SunshineUpdate.h"

extern char** environ;

namespace {

using Json = nlohmann::json;

constexpr std::int64_t kInitTime = 1700000000;

// A small tree like the program's: a province with two cities with coefficients, one of them
// with monthly values, and a city without a coefficient.
void WriteSmallProgramDatabase(const std::string& path) {
    auto db = SqliteConnection::Create(path);
    db->Execute(R"(
        CREATE TABLE locations (location_id INTEGER PRIMARY KEY, parent_id INTEGER,
                                location_name TEXT);
        CREATE TABLE suntime (city TEXT, avgtime TEXT, location_id INTEGER PRIMARY KEY,
                              parent_id INTEGER);
        CREATE TABLE sunmonths (location_id INTEGER PRIMARY KEY, m01 REAL, m02 REAL, m03 REAL,
                                m04 REAL, m05 REAL, m06 REAL, m07 REAL, m08 REAL, m09 REAL,
                                m10 REAL, m11 REAL, m12 REAL);
        INSERT INTO locations VALUES (1, -1, '北京市'), (101, 1, '北京市'), (3, -1, '河北省'),
                                     (301, 3, '石家庄市'), (302, 3, '唐山市');
        INSERT INTO suntime VALUES ('北京市', NULL, 1, -1), ('北京市', '5.5', 101, 1),
                                   ('河北省', NULL, 3, -1), ('唐山市', '4.25', 302, 3),
                                   ('新城', '3', 399, 3);
        INSERT INTO sunmonths VALUES (101, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5);
    )");
}

// Every row of the server's database, to show that a refused import changed nothing.
std::string Dump(const std::string& path) {
    auto db = SqliteConnection::Open(path);
    SqliteStatement s(*db, "SELECT * FROM cities ORDER BY location_id");
    std::string text;
    while (s.Step()) {
        for (int c = 0; c < s.ColumnCount(); ++c)
            text += std::string(s.ColumnTextOrNull(c).value_or("NULL")) + ",";
        text += "\n";
    }
    return text;
}

// The server's database and the service on a free port of 127.0.0.1, in a thread of the test.
class SunrateServerTest : public ::testing::Test {
protected:
    SunrateServerTest() {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        WriteSmallProgramDatabase(folder.File("program.db"));
        CreateSunrateDatabase(database, folder.File("program.db"), kInitTime);
    }
    ~SunrateServerTest() override {
        if (service) {
            service->Stop();
            thread.join();
        }
    }

    void Start() {
        SunrateServiceSettings settings;
        settings.database = database;
        settings.workers = 2;
        service = std::make_unique<SunrateService>(settings, [this](std::string_view line) {
            std::lock_guard lock(logMutex);
            log.emplace_back(line);
        });
        port = service->Bind("127.0.0.1", 0);
        thread = std::thread([this] { service->Run(); });
        while (!service->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The log once it has `lines` lines: the server writes a line after its answer is out.
    std::vector<std::string> Log(size_t lines) {
        for (int wait = 0; wait < 5000; ++wait) {
            {
                std::lock_guard lock(logMutex);
                if (log.size() >= lines) return log;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard lock(logMutex);
        return log;
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(port); }

    httplib::Result Get(const std::string& target, const httplib::Headers& headers = {}) {
        httplib::Client client("127.0.0.1", port);
        return client.Get(target, headers);
    }

    Json Answer(std::int64_t mark) {
        auto r = Get("/forum/sunratexml.php?ud=" + std::to_string(mark));
        EXPECT_TRUE(r && r->status == 200);
        return r ? Json::parse(r->body) : Json();
    }

    ImportSummary Import(const std::string& csv, std::int64_t now = kInitTime) {
        WriteFile(folder.File("import.csv"), csv);
        return ImportSunrateCsv(database, folder.File("import.csv"), now);
    }

    TempFolder folder;
    std::string database = folder.File("sunrate.db");
    std::unique_ptr<SunrateService> service;
    std::thread thread;
    int port = 0;
    std::mutex logMutex;
    std::vector<std::string> log;
};

std::vector<int> Keys(const Json& answer) {
    std::vector<int> keys;
    for (const Json& e : answer) keys.push_back(e["location_id"].get<int>());
    return keys;
}

}  // namespace

// --- init and the answer ----------------------------------------------------------------------

TEST_F(SunrateServerTest, InitTakesEveryCityAndServesThoseWithACoefficient) {
    Start();
    const Json all = Answer(0);
    // Provinces and 石家庄市 have no coefficient; 399 is in suntime only.
    EXPECT_EQ(Keys(all), (std::vector<int>{101, 302, 399}));
    EXPECT_EQ(all[0], Json::parse(R"({"location_id":101,"parent_id":1,"location_name":"北京市",
                   "yearsunrate":5.5,"sunratetime":1700000000,
                   "monthsunrate":[1,2,3,4,5,6,7,8,9,10,11,12.5]})"));
    EXPECT_FALSE(all[1].contains("monthsunrate"));
    EXPECT_EQ(Answer(kInitTime), Json::array());
    EXPECT_EQ(Keys(Answer(kInitTime - 1)), (std::vector<int>{101, 302, 399}));

    EXPECT_THROW(CreateSunrateDatabase(database, folder.File("program.db"), kInitTime), AppError);
}

TEST_F(SunrateServerTest, AnswerIsOrderedByChangeThenKeyAndCarriesCacheHeaders) {
    Import("location_id,yearsunrate\n399,3.5\n302,4.5\n");  // stamp kInitTime + 1
    Import("location_id,yearsunrate\n101,5.25\n", kInitTime + 100);
    Start();
    EXPECT_EQ(Keys(Answer(0)), (std::vector<int>{302, 399, 101}));

    auto first = Get("/forum/sunratexml.php?ud=0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(first->get_header_value("Cache-Control"), "public, max-age=60");
    const std::string tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());

    auto unchanged = Get("/forum/sunratexml.php?ud=0", {{"If-None-Match", tag}});
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->status, 304);
    EXPECT_TRUE(unchanged->body.empty());

    // An import while serving shows in the next answer, under another tag.
    Import("location_id,yearsunrate\n302,4.75\n");
    auto changed = Get("/forum/sunratexml.php?ud=0", {{"If-None-Match", tag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(changed->get_header_value("ETag"), tag);
    EXPECT_EQ(Keys(Json::parse(changed->body)), (std::vector<int>{399, 101, 302}));
}

// --- Requests that are refused ----------------------------------------------------------------

struct RequestCase {
    const char* name;
    const char* method;
    std::string target;
    int status;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class RequestTest : public SunrateServerTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestTest, GetsItsStatus) {
    const RequestCase& c = GetParam();
    Start();
    httplib::Client client("127.0.0.1", port);
    httplib::Request request;
    request.method = c.method;
    request.path = c.target;
    auto r = client.send(request);
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, c.status);
    if (c.status == 405) EXPECT_EQ(r->get_header_value("Allow"), "GET, HEAD");
    const auto lines = Log(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" " + std::to_string(c.status) + " "), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestTest,
    ::testing::Values(RequestCase{"Mark", "GET", "/forum/sunratexml.php?ud=-5", 200},
                      RequestCase{"Head", "HEAD", "/forum/sunratexml.php?ud=0", 200},
                      RequestCase{"NoMark", "GET", "/forum/sunratexml.php", 400},
                      RequestCase{"EmptyMark", "GET", "/forum/sunratexml.php?ud=", 400},
                      RequestCase{"TextMark", "GET", "/forum/sunratexml.php?ud=abc", 400},
                      RequestCase{"FractionMark", "GET", "/forum/sunratexml.php?ud=1.5", 400},
                      RequestCase{"MarkBeyond64Bits", "GET",
                                  "/forum/sunratexml.php?ud=9223372036854775808", 400},
                      RequestCase{"TwoMarks", "GET", "/forum/sunratexml.php?ud=1&ud=2", 400},
                      RequestCase{"OtherPath", "GET", "/forum/other.php?ud=0", 404},
                      RequestCase{"Root", "GET", "/", 404},
                      RequestCase{"Post", "POST", "/forum/sunratexml.php?ud=0", 405},
                      RequestCase{"Delete", "DELETE", "/forum/sunratexml.php?ud=0", 405},
                      RequestCase{"LongTarget", "GET",
                                  "/forum/sunratexml.php?ud=0&x=" + std::string(3000, 'a'), 414}),
    [](const auto& info) { return std::string(info.param.name); });

// --- import -----------------------------------------------------------------------------------

TEST_F(SunrateServerTest, ImportStampsOnlyRowsThatChangeAfterEveryStoredStamp) {
    // 302 unchanged, 101 changes, 400 is new; a time before the stored stamps.
    const ImportSummary s = Import(
        "# 一次更新\nlocation_id,parent_id,location_name,yearsunrate\n"
        "302,,,4.25\n101,1,北京市,5.75\n\"400\",3,\"新城, 二\",2\n",
        kInitTime - 1000);
    EXPECT_EQ(s.rows, 3);
    EXPECT_EQ(s.changed, 2);
    EXPECT_EQ(s.stamp, kInitTime + 1);
    Start();
    const Json changed = Answer(kInitTime);
    EXPECT_EQ(Keys(changed), (std::vector<int>{101, 400}));
    EXPECT_EQ(changed[1]["location_name"], "新城, 二");
    // 101 kept its monthly values when the file had none.
    EXPECT_EQ(changed[0]["monthsunrate"].size(), 12u);

    EXPECT_EQ(Import("location_id,yearsunrate\n101,5.75\n").changed, 0);
}

struct BadImportCase {
    const char* name;
    const char* csv;
    const char* error;  // a part of the message
};

void PrintTo(const BadImportCase& c, std::ostream* os) { *os << c.name; }

class BadImportTest : public SunrateServerTest,
                      public ::testing::WithParamInterface<BadImportCase> {};

TEST_P(BadImportTest, RefusesTheWholeFileNamingTheLine) {
    const std::string before = Dump(database);
    try {
        // The first row is good: it must not stay.
        Import(std::string("location_id,yearsunrate,parent_id,location_name\n302,1,,\n") +
               GetParam().csv);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("没有做任何更改"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Dump(database), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadImportTest,
    ::testing::Values(
        BadImportCase{"NoNumber", "101,abc,,\n", "第 3 行：yearsunrate 'abc' 不是数字"},
        BadImportCase{"Negative", "\n101,-1,,\n", "第 4 行：yearsunrate '-1' 不在 0 到 24 之间"},
        BadImportCase{"Over24", "101,24.5,,\n", "第 3 行"},
        BadImportCase{"Infinite", "101,inf,,\n", "不是数字"},
        BadImportCase{"UnknownParent", "500,3,77,某城\n", "第 3 行：上级城市 77 不存在"},
        BadImportCase{"NewCityWithoutName", "500,3,1,\n",
                      "新城市 500 需要 parent_id 和 location_name"},
        BadImportCase{"FieldCount", "101,3\n", "第 3 行：有 2 个值"},
        BadImportCase{"KeyNoInteger", "1.5,3,,\n", "location_id '1.5' 不是 32 位整数"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SunrateServerTest, ImportRefusesBadHeadersAndMonthlyValues) {
    const std::string before = Dump(database);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"location_id,yearsunrate,colour\n101,5,red\n", "第 1 行：未知的列 'colour'"},
        {"location_id\n101\n", "缺少必需的列 'yearsunrate'"},
        {"location_id,yearsunrate,m01\n101,5,1\n", "m01 到 m12 必须十二列一起出现"},
        {"location_id,yearsunrate,m01,m02,m03,m04,m05,m06,m07,m08,m09,m10,m11,m12\n"
         "101,5,1,2,3,4,5,6,7,8,9,10,11,\n",
         "第 2 行：月日照值必须十二个都填或者都不填"},
        {"location_id,yearsunrate,m01,m02,m03,m04,m05,m06,m07,m08,m09,m10,m11,m12\n"
         "101,5,1,2,3,4,5,6,7,8,9,10,11,25\n",
         "第 2 行：m12 '25' 不在 0 到 24 之间"}};
    for (const auto& [csv, error] : cases) {
        try {
            Import(csv);
            ADD_FAILURE() << csv;
        } catch (const AppError& e) {
            EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Dump(database), before);
}

// --- The program's update against the server ---------------------------------------------------

class ProgramAgainstServerTest : public SunrateServerTest {
protected:
    ProgramAgainstServerTest() {
        main.DataModuleCreate(reporter);
        main.OpenReferenceModules();
    }

    std::string ProgramCoefficient(int id) {
        auto db = SqliteConnection::Open(installation.DatabasePath());
        SqliteStatement s(*db, "SELECT avgtime FROM suntime WHERE location_id = ?");
        s.BindInt64(1, id);
        return s.Step() ? std::string(s.ColumnText(0)) : "none";
    }

    std::string StoredMark() {
        auto db = SqliteConnection::Open(installation.DatabasePath());
        SqliteStatement s(*db, "SELECT theValue FROM sys_conf WHERE theVar = 'sunratetime'");
        return s.Step() ? std::string(s.ColumnText(0)) : "none";
    }

    class Reporter : public StartupReporter {
    public:
        void ReportError(const std::string& text) override { ADD_FAILURE() << text; }
    } reporter;
    TestInstallation installation;
    TDMMain main{installation.Folder()};
};

TEST_F(ProgramAgainstServerTest, UpdateMergesThenBringsNothingThenExactlyTheImportedCity) {
    Start();
    main.WebHost = Host();
    DataTable& suntime = DMSuntime->dtMaster;
    const int rows = suntime.RecordCount();

    EXPECT_EQ(RunSunshineUpdate(main, suntime, &DMSuntime->dtMonths), kInitTime);
    EXPECT_EQ(ProgramCoefficient(101), "5.5");
    EXPECT_EQ(ProgramCoefficient(302), "4.25");
    EXPECT_EQ(ProgramCoefficient(399), "3");  // 302 and 399 are new to the program
    EXPECT_EQ(suntime.RecordCount(), rows + 2);
    EXPECT_EQ(StoredMark(), std::to_string(kInitTime));

    EXPECT_EQ(RunSunshineUpdate(main, suntime, &DMSuntime->dtMonths), kInitTime);  // nothing new
    EXPECT_EQ(suntime.RecordCount(), rows + 2);

    Import(
        "location_id,yearsunrate,m01,m02,m03,m04,m05,m06,m07,m08,m09,m10,m11,m12\n"
        "302,4.5,3,3.5,4,4.5,5,5.5,6,5.5,5,4,3.5,3\n");
    EXPECT_EQ(Keys(Answer(kInitTime)), std::vector<int>{302});
    EXPECT_EQ(RunSunshineUpdate(main, suntime, &DMSuntime->dtMonths), kInitTime + 1);
    EXPECT_EQ(ProgramCoefficient(302), "4.5");
    EXPECT_EQ(DMSuntime->MonthsOf(302),
              (MonthlySunshine{3, 3.5, 4, 4.5, 5, 5.5, 6, 5.5, 5, 4, 3.5, 3}));
    EXPECT_EQ(DMSuntime->MonthsOf(101)->back(), 12.5);  // from the first update
    EXPECT_EQ(StoredMark(), std::to_string(kInitTime + 1));

    const auto lines = Log(4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find("\"GET /forum/sunratexml.php?ud=1700000000 HTTP/1.1\" 200"),
              std::string::npos)
        << lines[3];
}

// --- The command ------------------------------------------------------------------------------

namespace {

struct Command {
    int status = -1;
    std::string err;
};

// Runs the server command; `whileRunning` gets its pid and a reader of its standard error.
Command RunServer(
    const std::vector<std::string>& args,
    const std::function<void(pid_t, const std::function<std::string()>&)>& whileRunning = {}) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> all = {SUNRATE_SERVER_COMMAND};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    Command result;
    auto readLine = [fd = pipeFds[0], &result]() {
        std::string line;
        char c;
        while (read(fd, &c, 1) == 1 && c != '\n') line += c;
        result.err += line + "\n";
        return line;
    };
    if (whileRunning) whileRunning(pid, readLine);
    if (::testing::Test::HasFatalFailure()) kill(pid, SIGKILL);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.err.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

TEST_F(SunrateServerTest, CommandServesUntilSignalledAndReportsFailuresByExitCode) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const Command served = RunServer(
            {"serve", database, "--listen", "127.0.0.1:0"},
            [&](pid_t pid, const std::function<std::string()>& readLine) {
                const std::string started = readLine();  // "... 在 127.0.0.1:PORT 上提供 ..."
                const auto at = started.find("127.0.0.1:");
                ASSERT_NE(at, std::string::npos) << started;
                port = std::stoi(started.substr(at + 10));
                EXPECT_EQ(Answer(0).size(), 3u);
                EXPECT_NE(readLine().find("\"GET /forum/sunratexml.php?ud=0 HTTP/1.1\" 200"),
                          std::string::npos);
                kill(pid, signal);
            });
        EXPECT_EQ(served.status, 0) << served.err;
    }
    EXPECT_EQ(RunServer({"init", database, folder.File("program.db")}).status, 1);
    EXPECT_EQ(RunServer({"serve", folder.File("missing.db")}).status, 1);
    EXPECT_EQ(RunServer({"serve", database, "--workers", "0"}).status, 2);
    EXPECT_EQ(RunServer({"frobnicate"}).status, 2);
    EXPECT_EQ(RunServer({"--help"}).status, 0);
    // A port another socket holds.
    Start();
    EXPECT_EQ(RunServer({"serve", database, "--listen", Host()}).status, 3);
}
