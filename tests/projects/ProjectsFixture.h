#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/DateTime.h"
#include "store/ConnectionManager.h"
#include "store/Sqlite.h"
#include "store/UDMProjects.h"
#include "support/TestInstallation.h"

// Project keys of the seeded rows.
inline const std::string kFeb = "11111111-1111-4111-8111-111111111111";       // 2011-02-10, 2 lines
inline const std::string kEndDay = "22222222-2222-4222-8222-222222222222";    // 2011-03-01, 1 line
inline const std::string kStartDay = "33333333-3333-4333-8333-333333333333";  // 2011-01-29
inline const std::string kBefore = "44444444-4444-4444-8444-444444444444";    // 2011-01-28, 1 line
inline const std::string kAfter = "55555555-5555-4555-8555-555555555555";     // 2011-03-02

// The seeded rows: the keys above, each project on its day.
inline const char* const kSeedSql = R"SQL(
INSERT INTO projectsm (pGUID, protitle, editdate, state, address, latitude, raindays, suntime,
                       worktime, vdeep) VALUES
  ('11111111-1111-4111-8111-111111111111', '二月工程', '2011-02-10', 1, '北京市', 39, 3, 4.5, 12, 70),
  ('22222222-2222-4222-8222-222222222222', '末日工程', '2011-03-01', 1, NULL, NULL, NULL, NULL, NULL, NULL),
  ('33333333-3333-4333-8333-333333333333', '首日工程', '2011-01-29', 1, NULL, NULL, NULL, NULL, NULL, NULL),
  ('44444444-4444-4444-8444-444444444444', '前一日工程', '2011-01-28', 1, NULL, NULL, NULL, NULL, NULL, NULL),
  ('55555555-5555-4555-8555-555555555555', '后一日工程', '2011-03-02', 1, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO projectsd (pGUID, proGUID, equipmentname, unit, unitq, unitw, usehours) VALUES
  ('L-FEB-1', '11111111-1111-4111-8111-111111111111', '组件', '块', '4', '250', 8),
  ('L-FEB-2', '11111111-1111-4111-8111-111111111111', '控制器', '台', '1', '10', 24),
  ('L-END-1', '22222222-2222-4222-8222-222222222222', '路灯', '套', '2', '60', 12),
  ('L-BEFORE-1', '44444444-4444-4444-8444-444444444444', '蓄电池', '组', '1', '0', 24);
)SQL";

// The search of the projects screen for 2011-01-29 .. 2011-03-01, and one that finds nothing.
inline const std::string kRange = "editdate between '2011-01-29' and '2011-03-01'";
inline const std::string kEmptyRange = "editdate between '2011-03-01' and '2011-01-29'";

// The projects module on a freshly delivered database with five projects and four lines, and a
// clock standing at 2011-03-01 10:30.
class ProjectsFixture : public ::testing::Test {
protected:
    ProjectsFixture() : projects(connections, installation.Folder()) {
        connections.SetConnectionString(
            ConnectionManager::kDefaultDefinition,
            ConnectionManager::SqliteConnectionString(installation.DatabasePath()));
        Run(kSeedSql);
        SetClockForTesting([] { return DateTime{EncodeDate(2011, 3, 1).days + 10.5 / 24}; });
    }
    ~ProjectsFixture() override { SetClockForTesting({}); }

    void Run(const std::string& sql) const {
        SqliteConnection::Open(installation.DatabasePath())->Execute(sql);
    }

    int Stored(const std::string& table, const std::string& where = "1=1") const {
        auto connection = SqliteConnection::Open(installation.DatabasePath());
        SqliteStatement statement(*connection, "SELECT count(*) FROM " + table + " WHERE " + where);
        statement.Step();
        return static_cast<int>(statement.ColumnInt64(0));
    }

    // The search, then the lines of the given project, as the screen's focus change loads them.
    void ShowProject(const std::string& key, const std::string& filter = kRange) {
        projects.SearchProjects(filter);
        CurrentIs(key);
    }
    void CurrentIs(const std::string& key) {
        for (projects.dtMaster.First(); !projects.dtMaster.Eof(); projects.dtMaster.Next())
            if (Text(projects.dtMaster, "pGUID") == key) break;
        projects.CurrentProGUID = key;
        projects.LoadLines();
    }

    static std::string Text(DataTable& table, const std::string& field) {
        return table.FieldByName(field).AsString();
    }
    static void Set(DataTable& table, const std::string& field, const std::string& text) {
        table.FieldByName(field).SetAsString(text);
    }
    // The values of one field over every row, in no particular order.
    static std::multiset<std::string> Column(DataTable& table, const std::string& field) {
        std::multiset<std::string> values;
        for (int row = 0; row < table.RecordCount(); ++row)
            values.insert(table.ValueAt(row, table.FieldIndex(field)).AsString());
        return values;
    }

    TestInstallation installation;
    ConnectionManager connections;
    TDMProjects projects;
};
