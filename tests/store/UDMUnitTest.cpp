#include <gtest/gtest.h>

#include "app/AppError.h"
#include "store/ConnectionManager.h"
#include "store/Sqlite.h"
#include "store/UDMUnit.h"
#include "support/TestInstallation.h"

// The record-editing operations of the units module on a delivered database.
class UnitModuleTest : public ::testing::Test {
protected:
    UnitModuleTest() : units(connections) {
        connections.SetConnectionString(
            "AnyDAC", ConnectionManager::SqliteConnectionString(installation.DatabasePath()));
        units.dtMaster.Open();
        initialCount = units.dtMaster.RecordCount();
    }

    int StoredCount(const std::string& where = "1=1") const {
        auto connection = SqliteConnection::Open(installation.DatabasePath());
        SqliteStatement statement(*connection, "SELECT count(*) FROM units WHERE " + where);
        statement.Step();
        return static_cast<int>(statement.ColumnInt64(0));
    }

    void Name(const std::string& name) { units.dtMaster.FieldByName("unitname").SetAsString(name); }

    TestInstallation installation;
    ConnectionManager connections;
    TDMUnit units;
    int initialCount = 0;
};

TEST_F(UnitModuleTest, NewRecordTwicePostsTheFirstEvenWhenEmpty) {
    units.NewRecord();
    units.NewRecord();
    EXPECT_EQ(units.dtMaster.State(), DataTableState::Insert);
    EXPECT_EQ(units.dtMaster.PendingChangeCount(), 1);
    EXPECT_EQ(units.dtMaster.RecordCount(), initialCount + 2);
}

TEST_F(UnitModuleTest, SaveRecordWritesEveryPendingChangeInOneApply) {
    units.SaveRecord();  // browse, nothing pending: writes nothing
    EXPECT_EQ(StoredCount(), initialCount);
    units.dtMaster.First();
    units.dtMaster.Edit();
    Name("个儿");
    units.dtMaster.Next();  // moving on posts
    units.dtMaster.Edit();
    Name("台儿");
    units.NewRecord();
    Name("瓦时");
    units.SaveRecord();
    EXPECT_FALSE(units.dtMaster.HasPendingChanges());
    EXPECT_EQ(StoredCount("unitname IN ('个儿','台儿','瓦时')"), 3);
}

TEST_F(UnitModuleTest, CancelRecordLeavesPostedChangesPending) {
    units.dtMaster.First();
    units.dtMaster.Edit();
    Name("件件");
    units.dtMaster.Post();
    units.dtMaster.Edit();
    Name("不要");
    units.CancelRecord();
    EXPECT_EQ(units.dtMaster.FieldByName("unitname").AsString(), "件件");
    units.SaveRecord();
    EXPECT_EQ(StoredCount("unitname = '件件'"), 1);
}

TEST_F(UnitModuleTest, DeleteRecordOfAnUnpostedRowLeavesNothingPending) {
    units.NewRecord();
    Name("新");
    units.DeleteRecord();
    EXPECT_FALSE(units.dtMaster.HasPendingChanges());
    EXPECT_EQ(units.dtMaster.RecordCount(), initialCount);
}

TEST_F(UnitModuleTest, AUnitAddedAndSavedCanBeRenamedAndDeletedInTheSameRun) {
    units.NewRecord();
    Name("盏");
    units.SaveRecord();
    units.dtMaster.Edit();
    Name("盏灯");
    units.SaveRecord();
    EXPECT_EQ(StoredCount("unitname = '盏灯'"), 1);
    units.DeleteRecord();
    units.SaveRecord();
    EXPECT_EQ(StoredCount(), initialCount);
}

TEST_F(UnitModuleTest, DeleteRecordOnAnEmptyTableFailsAndChangesNothing) {
    while (!units.dtMaster.IsEmpty()) units.DeleteRecord();
    const int pending = units.dtMaster.PendingChangeCount();
    try {
        units.DeleteRecord();
        FAIL();
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Cannot perform this operation on an empty dataset");
    }
    EXPECT_EQ(units.dtMaster.PendingChangeCount(), pending);
}
