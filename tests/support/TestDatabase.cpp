#include "support/TestDatabase.h"

#include <sqlite3.h>

#include <stdexcept>

void CreateDatabaseWithSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error("cannot create " + path);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string text = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("test SQL failed: " + text);
}

const char* const kSmallStoreSql = R"SQL(
CREATE TABLE units (pGUID INTEGER PRIMARY KEY, unitname TEXT);
CREATE TABLE suntime (city TEXT, avgtime TEXT, location_id INTEGER PRIMARY KEY, parent_id INTEGER);
CREATE TABLE locations (location_id INTEGER PRIMARY KEY, parent_id INTEGER, location_name TEXT,
  location_display INTEGER, left_id INTEGER, right_id INTEGER, longitude TEXT, latitude TEXT,
  yearbestangle REAL);
CREATE TABLE sys_conf (theVar TEXT UNIQUE, theValue TEXT);
CREATE TABLE projectsm (pGUID TEXT PRIMARY KEY, prono TEXT, protitle TEXT, createdate TEXT,
  editdate TEXT, vername TEXT, state INTEGER, startdate TEXT, enddate TEXT, address TEXT,
  latitude INTEGER, raindays INTEGER, suntime REAL, worktime INTEGER, vdeep INTEGER);
CREATE TABLE projectsd (pGUID TEXT PRIMARY KEY, proGUID TEXT, equipmentno TEXT,
  equipmentname TEXT, unit TEXT, unitq TEXT, unitw TEXT, usehours INTEGER);
INSERT INTO units (unitname) VALUES ('个'), ('台'), ('套');
INSERT INTO suntime VALUES ('北京市', NULL, 1, -1), ('北京市', '3.86', 101, 1),
  ('河北省', NULL, 3, -1), ('秦皇岛市', '3.78', 110, 3), ('邯郸市', '3.80', 111, 3);
INSERT INTO locations VALUES (1, -1, '北京市', 1, 0, 0, '116.4053', '39.9050', NULL),
  (101, 1, '北京市', 1, 0, 0, '116.4053', '39.9050', NULL),
  (3, -1, '河北省', 1, 0, 0, '114.5025', '38.0455', NULL),
  (110, 3, '秦皇岛市', 1, 0, 0, '119.5866', '39.9425', NULL);
INSERT INTO sys_conf VALUES ('sunratetime', '0');
INSERT INTO projectsm (pGUID, protitle, editdate, state) VALUES
  ('A', '甲', '2011-01-29', 1), ('B', '乙', '2011-03-01', 1), ('C', '丙', '2011-03-02', 1);
INSERT INTO projectsd (pGUID, proGUID, equipmentname) VALUES
  ('L1', 'A', '组件'), ('L2', 'A', '蓄电池'), ('L3', 'B', '控制器');
)SQL";
