#include <gtest/gtest.h>

#include <filesystem>

#include "StoreFixture.h"
#include "app/AppError.h"
#include "app/UDMMain.h"
#include "store/EquipmentTables.h"
#include "store/UDMEquipment.h"
#include "support/TestInstallation.h"

namespace {

int Count(SqliteConnection& db, const std::string& sql) {
    SqliteStatement statement(db, sql);
    statement.Step();
    return static_cast<int>(statement.ColumnInt64(0));
}

}  // namespace

TEST(EquipmentTables, TheDeliveredDatabaseHoldsTheGenericRowsAndEachPassesItsChecks) {
    TestInstallation installation;
    auto db = SqliteConnection::Open(installation.DatabasePath());
    const EquipmentLibrary library = ReadEquipmentLibrary(*db);
    const EquipmentLibrary& generic = GenericEquipment();
    ASSERT_EQ(library.modules.size(), generic.modules.size());
    ASSERT_EQ(library.batteries.size(), generic.batteries.size());
    ASSERT_EQ(library.controllers.size(), generic.controllers.size());
    for (const auto& m : library.modules) EXPECT_NO_THROW(CheckModule(m)) << m.model;
    for (const auto& b : library.batteries) EXPECT_NO_THROW(CheckBattery(b)) << b.model;
    for (const auto& c : library.controllers) EXPECT_NO_THROW(CheckController(c)) << c.model;
    EXPECT_DOUBLE_EQ(library.FindModule("36片单晶组件 100W")->vmp, 18.0);
}

// An older copy of the database: the program's tables with a user's rows, no library.
class OlderCopyTest : public StoreFixture {
protected:
    OlderCopyTest() {
        db = SqliteConnection::Open(DatabasePath());
        db->Execute("INSERT INTO units (unitname) VALUES ('用户的单位')");
    }
    std::unique_ptr<SqliteConnection> db;
};

TEST_F(OlderCopyTest, GainsTheTablesOnceKeepingEveryRow) {
    EXPECT_FALSE(HasEquipmentTables(*db));
    // Before the upgrade the library reads as the rows the upgrade adds.
    EXPECT_EQ(ReadEquipmentLibrary(*db).modules.size(), GenericEquipment().modules.size());
    AddMissingTables(*db);
    EXPECT_TRUE(HasEquipmentTables(*db));
    EXPECT_EQ(Count(*db, "SELECT count(*) FROM units WHERE unitname = '用户的单位'"), 1);
    EXPECT_EQ(Count(*db, "SELECT count(*) FROM equipment_batteries"),
              static_cast<int>(GenericEquipment().batteries.size()));

    db->Execute("UPDATE equipment_modules SET price = 1 WHERE model = '36片单晶组件 50W'");
    db->Execute("DELETE FROM equipment_controllers WHERE model = 'PWM控制器 20A'");
    AddMissingTables(*db);  // up to date: nothing is added back or replaced
    EXPECT_EQ(Count(*db, "SELECT count(*) FROM equipment_modules WHERE price = 1"), 1);
    EXPECT_EQ(
        Count(*db, "SELECT count(*) FROM equipment_controllers WHERE model = 'PWM控制器 20A'"), 0);
}

TEST_F(OlderCopyTest, ATableAlreadyThereKeepsItsRows) {
    db->Execute(
        "CREATE TABLE equipment_batteries (model TEXT NOT NULL PRIMARY KEY, voltage REAL, "
        "capacity REAL, price REAL);"
        "INSERT INTO equipment_batteries VALUES ('自有电池', 12, 150, 900);");
    AddMissingTables(*db);
    EXPECT_EQ(Count(*db, "SELECT count(*) FROM equipment_batteries"), 1);
    EXPECT_EQ(Count(*db, "SELECT count(*) FROM equipment_modules"),
              static_cast<int>(GenericEquipment().modules.size()));
}

TEST_F(OlderCopyTest, AFailureAddsNothing) {
    // A view in the way of the last table: its CREATE fails after the first two ran.
    db->Execute("CREATE VIEW equipment_controllers AS SELECT 1 AS model");
    const int units = Count(*db, "SELECT count(*) FROM units");
    EXPECT_THROW(AddMissingTables(*db), DatabaseError);
    EXPECT_EQ(Count(*db, "SELECT count(*) FROM sqlite_master WHERE name = 'equipment_modules'"), 0);
    EXPECT_EQ(Count(*db, "SELECT count(*) FROM units"), units);
}

TEST_F(OlderCopyTest, TheProgramUpgradesItsDatabaseAtStart) {
    std::filesystem::create_directories(dir.Path() + "data");
    std::filesystem::copy_file(DatabasePath(), dir.Path() + "data/tmpData.db");
    TDMMain main(dir.Path());
    main.OpenConnection();
    auto copy = SqliteConnection::Open(dir.Path() + "data/tmpData.db");
    EXPECT_TRUE(HasEquipmentTables(*copy));
    EXPECT_EQ(Count(*copy, "SELECT count(*) FROM units WHERE unitname = '用户的单位'"), 1);
}

// The library's record editing on a delivered database.
class EquipmentModuleTest : public ::testing::Test {
protected:
    EquipmentModuleTest() : equipment(connections) {
        connections.SetConnectionString(
            "AnyDAC", ConnectionManager::SqliteConnectionString(installation.DatabasePath()));
        equipment.Open();
    }

    int Stored(const std::string& sql) {
        auto db = SqliteConnection::Open(installation.DatabasePath());
        return Count(*db, sql);
    }

    void NewModule(const std::string& model, double wp, double vmp, double voc, double imp,
                   double isc) {
        equipment.NewRecord(EquipmentKind::Module);
        DataTable& t = equipment.dtModules;
        t.FieldByName("model").SetAsString(model);
        t.FieldByName("wp").SetAsFloat(wp);
        t.FieldByName("vmp").SetAsFloat(vmp);
        t.FieldByName("voc").SetAsFloat(voc);
        t.FieldByName("imp").SetAsFloat(imp);
        t.FieldByName("isc").SetAsFloat(isc);
        t.FieldByName("price").SetAsFloat(300);
    }

    TestInstallation installation;
    ConnectionManager connections;
    TDMEquipment equipment;
};

TEST_F(EquipmentModuleTest, SavesANewModelAndShowsItInTheLibrary) {
    NewModule("自有组件 150W", 150, 18.5, 22.5, 8.1, 8.7);
    EXPECT_TRUE(equipment.HasUnsavedChanges());
    equipment.SaveRecord();
    EXPECT_FALSE(equipment.HasUnsavedChanges());
    EXPECT_EQ(Stored("SELECT count(*) FROM equipment_modules WHERE model = '自有组件 150W' AND "
                     "wp = 150"),
              1);
    EXPECT_NE(equipment.Library().FindModule("自有组件 150W"), nullptr);
}

TEST_F(EquipmentModuleTest, AnOutOfRangeRowIsRefusedAndNothingIsWritten) {
    equipment.NewRecord(EquipmentKind::Battery);
    equipment.dtBatteries.FieldByName("model").SetAsString("好电池");
    equipment.dtBatteries.FieldByName("voltage").SetAsFloat(12);
    equipment.dtBatteries.FieldByName("capacity").SetAsFloat(80);
    NewModule("坏组件", 100, 20, 19, 5, 6);  // Voc below Vmp
    const int badRow = equipment.dtModules.RecNo();
    equipment.dtModules.First();
    try {
        equipment.SaveRecord();
        FAIL() << "saved";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "组件：型号“坏组件”的开路电压 19 V 必须大于峰值电压 20 V。");
    }
    EXPECT_EQ(equipment.dtModules.RecNo(), badRow);  // the refused row is shown
    EXPECT_EQ(Stored("SELECT count(*) FROM equipment_batteries WHERE model = '好电池'"), 0);
    EXPECT_EQ(equipment.Library().FindModule("坏组件"), nullptr);

    equipment.dtModules.Edit();
    equipment.dtModules.FieldByName("voc").SetAsFloat(23);
    equipment.SaveRecord();  // mended: both tables are written together
    EXPECT_EQ(Stored("SELECT count(*) FROM equipment_batteries WHERE model = '好电池'"), 1);
    EXPECT_EQ(Stored("SELECT count(*) FROM equipment_modules WHERE model = '坏组件'"), 1);
}

TEST_F(EquipmentModuleTest, ADuplicateOrEmptyModelIsRefused) {
    NewModule("36片单晶组件 50W", 50, 18, 21.6, 2.78, 3);
    EXPECT_THROW(equipment.SaveRecord(), AppError);
    equipment.DeleteRecord(EquipmentKind::Module);  // the posted new row goes again
    NewModule("", 50, 18, 21.6, 2.78, 3);
    EXPECT_THROW(equipment.SaveRecord(), AppError);
    equipment.CancelRecord(EquipmentKind::Module);
}
