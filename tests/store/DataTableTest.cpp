#include <gtest/gtest.h>

#include <cstdlib>

#include "app/AppError.h"
#include "store/DataTable.h"
#include "store/Schema.h"
#include "store/Schemas.h"
#include "tests/store/StoreFixture.h"

namespace {

// Records what a view would be told.
class RecordingListener : public DataTableListener {
public:
    void TableReset() override { events.push_back("reset"); }
    void RowInserted(int row) override { events.push_back("inserted " + std::to_string(row)); }
    void RowRemoved(int row) override { events.push_back("removed " + std::to_string(row)); }
    void RowChanged(int row) override { events.push_back("changed " + std::to_string(row)); }
    void CurrentRowChanged(int row) override { events.push_back("current " + std::to_string(row)); }
    void StateChanged(DataTableState s) override {
        events.push_back("state " + std::to_string(static_cast<int>(s)));
    }
    std::vector<std::string> events;
};

std::vector<std::string> Column(DataTable& table, const std::string& field) {
    std::vector<std::string> values;
    const int f = table.FieldIndex(field);
    for (int r = 0; r < table.RecordCount(); ++r) values.push_back(table.ValueAt(r, f).AsString());
    return values;
}

}  // namespace

class DataTableTest : public StoreFixture {
protected:
    DataTableTest() : schema(connections), units(schema, "units") {
        AddUnitSchema(schema);
        AddSuntimeSchema(schema);
        AddProjectsSchema(schema);
        units.SetFields(UnitTableFields());
    }

    // Appends and posts a unit, pending until an apply.
    void AddUnit(const std::string& name) {
        units.Append();
        units.FieldByName("unitname").SetAsString(name);
        units.Post();
    }

    Schema schema;
    DataTable units;  // "units" with its own field list, opened by the tests that use it
};

TEST_F(DataTableTest, OpenLoadsEveryRowOrOnlyThoseOfTheFilter) {
    DataTable lines(schema, "projectsd");
    lines.Open();
    EXPECT_EQ(lines.RecordCount(), 3);
    EXPECT_EQ(lines.State(), DataTableState::Browse);
    lines.Close();
    lines.SetFilter("proGUID=" + QuoteSqlText("A"));
    lines.Open();
    EXPECT_EQ(Column(lines, "pGUID"), (std::vector<std::string>{"L1", "L2"}));
}

TEST_F(DataTableTest, DateRangeFilterFindsAProjectCompiledOnTheEndDay) {
    DataTable projects(schema, "projectsm");
    projects.SetFields(ProjectsMasterTableFields());
    projects.SetFilter("editdate between '2011-01-29' and '2011-03-01'");
    projects.Open();
    EXPECT_EQ(Column(projects, "pGUID"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(FormatIsoDate(projects.FieldByName("editdate").AsDateTime()), "2011-01-29");
}

TEST_F(DataTableTest, ClosedAndReloadedTablesDropPendingChanges) {
    units.Open();
    AddUnit("米");
    EXPECT_TRUE(units.HasPendingChanges());
    units.Close();
    EXPECT_EQ(units.State(), DataTableState::Inactive);
    units.Open();
    EXPECT_FALSE(units.HasPendingChanges());
    EXPECT_EQ(units.RecordCount(), 3);
}

TEST_F(DataTableTest, PostRefusesAnEmptyRequiredFieldAndKeepsTheRowBeingInserted) {
    DataTable projects(schema, "projectsm");
    projects.SetFields(ProjectsMasterTableFields());
    projects.Open();
    projects.Append();
    projects.FieldByName("pGUID").SetAsString("N");
    projects.FieldByName("protitle").SetAsString("");
    try {
        projects.Post();
        FAIL();
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Field 'protitle' must have a value");
    }
    EXPECT_EQ(projects.State(), DataTableState::Insert);
    EXPECT_FALSE(projects.HasPendingChanges());
}

TEST_F(DataTableTest, DeleteMovesToTheNextRowOrAtTheEndToThePrevious) {
    DataTable lines(schema, "projectsd");
    lines.Open();
    lines.SetRecNo(1);
    lines.Delete();
    EXPECT_EQ(lines.FieldByName("pGUID").AsString(), "L3");
    lines.Delete();
    EXPECT_EQ(lines.FieldByName("pGUID").AsString(), "L1");
    lines.Delete();
    EXPECT_TRUE(lines.IsEmpty());
    try {
        lines.Delete();
        FAIL();
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Cannot perform this operation on an empty dataset");
    }
    EXPECT_EQ(lines.PendingChangeCount(), 3);
}

TEST_F(DataTableTest, ApplyWritesInsertsUpdatesAndDeletesByKeyInOneTransaction) {
    DataTable lines(schema, "projectsd");
    lines.Open();
    lines.Edit();  // L1
    lines.FieldByName("equipmentname").SetAsString("组件 250W");
    lines.Next();    // moving on posts the edit
    lines.Delete();  // L2
    lines.Append();
    lines.FieldByName("pGUID").SetAsString("L4");
    lines.FieldByName("proGUID").SetAsString("B");
    lines.FieldByName("usehours").SetAsString("8");
    lines.ApplyUpdates();  // posts the new row first
    EXPECT_FALSE(lines.HasPendingChanges());
    EXPECT_EQ(Query("SELECT group_concat(pGUID || ':' || equipmentname, ',') FROM projectsd WHERE "
                    "pGUID IN ('L1','L2')"),
              "L1:组件 250W");
    EXPECT_EQ(Query("SELECT usehours || typeof(usehours) FROM projectsd WHERE pGUID='L4'"),
              "8integer");
}

TEST_F(DataTableTest, ApplyWithoutPendingChangesStartsNoTransaction) {
    units.Open();
    // Another program holds the write lock: a transaction would wait for it and then fail.
    auto other = SqliteConnection::Open(DatabasePath());
    other->Execute("BEGIN IMMEDIATE");
    units.Edit();
    EXPECT_NO_THROW(units.ApplyUpdates());  // an unmodified edit is no change
    EXPECT_FALSE(units.HasPendingChanges());
    other->Execute("ROLLBACK");
    EXPECT_EQ(Query("SELECT count(*) FROM units"), "3");
}

TEST_F(DataTableTest, AUnitKeyAssignedByTheDatabaseComesBackSoItCanBeChangedAndDeletedLater) {
    units.Open();
    units.Append();
    units.FieldByName("unitname").SetAsString("米");
    units.ApplyUpdates();
    const auto key = units.FieldByName("pGUID").AsInteger();
    EXPECT_EQ(std::to_string(key), Query("SELECT pGUID FROM units WHERE unitname='米'"));
    units.Edit();
    units.FieldByName("unitname").SetAsString("千米");
    units.ApplyUpdates();
    EXPECT_EQ(Query("SELECT unitname FROM units WHERE pGUID=" + std::to_string(key)), "千米");
    units.Delete();
    units.ApplyUpdates();
    EXPECT_EQ(Query("SELECT count(*) FROM units"), "3");
}

TEST_F(DataTableTest, AnUpdateOfAVanishedRowFailsTheApplyAndKeepsEveryChange) {
    units.Open();
    AddUnit("米");
    units.First();
    units.Edit();
    units.FieldByName("unitname").SetAsString("只");
    units.Post();
    const std::string key = Query("DELETE FROM units WHERE unitname='个' RETURNING pGUID");
    try {
        units.ApplyUpdates();  // someone else removed it
        ADD_FAILURE() << "applied";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(
            e.what(),
            ("无法保存对数据表“units”的修改：pGUID = " + key + " 的行已不在数据库中。").c_str());
    }
    EXPECT_EQ(units.PendingChangeCount(), 2);
    EXPECT_EQ(Query("SELECT count(*) FROM units WHERE unitname='米'"), "0");  // rolled back
    units.Last();
    EXPECT_TRUE(
        units.FieldByName("pGUID").IsNull());  // the key given by the failed insert is taken back
}

TEST_F(DataTableTest, ALockedDatabaseFailsTheApplyAndASecondApplyRetries) {
    units.Open();
    AddUnit("米");
    {
        auto other = SqliteConnection::Open(DatabasePath());
        other->Begin();  // another program holds the write lock
        try {
            units.ApplyUpdates();
            FAIL();
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("正被另一个程序锁定"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(DatabasePath()), std::string::npos) << e.what();
        }
        EXPECT_EQ(units.PendingChangeCount(), 1);
        EXPECT_EQ(units.State(), DataTableState::Browse);
        other->Rollback();
    }
    units.ApplyUpdates();
    EXPECT_EQ(Query("SELECT count(*) FROM units WHERE unitname='米'"), "1");
}

TEST_F(DataTableTest, CancelDropsUnpostedValuesAndANewRow) {
    units.Open();
    units.SetRecNo(1);
    units.Edit();
    units.FieldByName("unitname").SetAsString("x");
    units.Cancel();
    EXPECT_EQ(units.FieldByName("unitname").AsString(), "台");
    units.Append();
    units.Cancel();
    EXPECT_EQ(units.RecordCount(), 3);
    EXPECT_EQ(units.FieldByName("unitname").AsString(), "台");  // back where it was
    EXPECT_FALSE(units.HasPendingChanges());
}

TEST_F(DataTableTest, FindKeySearchesTheIndexAndPostsOrCancelsAnEditFirst) {
    DataTable suntime(schema, "suntime");
    suntime.SetIndexFieldNames("location_id");
    suntime.Open();
    EXPECT_EQ(Column(suntime, "location_id"),
              (std::vector<std::string>{"1", "3", "101", "110", "111"}));
    ASSERT_TRUE(suntime.FindKey({FieldValue(110)}));
    EXPECT_EQ(suntime.FieldByName("city").AsString(), "秦皇岛市");
    suntime.Edit();
    suntime.FieldByName("avgtime").SetAsFloat(4.5);
    EXPECT_FALSE(suntime.FindKey({FieldValue(999)}));
    EXPECT_EQ(suntime.State(), DataTableState::Browse);
    EXPECT_EQ(suntime.PendingChangeCount(), 1);
    ASSERT_TRUE(suntime.FindKey({FieldValue("110")}));
    EXPECT_EQ(suntime.FieldByName("avgtime").AsString(), "4.5");
    suntime.Edit();
    EXPECT_TRUE(suntime.FindKey({FieldValue(1)}));  // an unchanged edit is cancelled
    EXPECT_EQ(suntime.PendingChangeCount(), 1);
}

TEST_F(DataTableTest, SuspendedTableIsSilentKeepsKeyOrderAndRefreshesOnceWhenResumed) {
    DataTable suntime(schema, "suntime");
    suntime.SetIndexFieldNames("location_id");
    suntime.Open();
    RecordingListener view;
    suntime.AddListener(&view);
    suntime.DisableControls();
    suntime.DisableControls();  // nested
    for (int id : {105, 2, 120}) {
        suntime.Append();
        suntime.FieldByName("location_id").SetAsInteger(id);
        suntime.Post();
        EXPECT_TRUE(suntime.FindKey({FieldValue(id)}));
    }
    suntime.EnableControls();
    EXPECT_TRUE(view.events.empty());
    suntime.EnableControls();
    EXPECT_EQ(view.events, (std::vector<std::string>{"reset", "current 7", "state 1"}));
    EXPECT_EQ(Column(suntime, "location_id"),
              (std::vector<std::string>{"1", "2", "3", "101", "105", "110", "111", "120"}));
    suntime.ApplyUpdates();
    EXPECT_EQ(Query("SELECT count(*) FROM suntime"), "8");
}

TEST_F(DataTableTest, ListenerFollowsEditsRowsAndState) {
    units.Open();
    RecordingListener view;
    units.AddListener(&view);
    AddUnit("米");
    units.First();
    EXPECT_EQ(view.events, (std::vector<std::string>{"state 3", "inserted 3", "current 3",
                                                     "changed 3", "state 1", "current 0"}));
}

TEST_F(DataTableTest, SettingAFieldOutsideEditIsRefusedAndUnknownFieldsAreNamed) {
    units.Open();
    EXPECT_THROW(units.FieldByName("unitname").SetAsString("x"), AppError);
    try {
        units.FieldByName("name");
        FAIL();
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Cannot find field \"name\" in collection of type Fields");
    }
}

TEST_F(DataTableTest, AReadOnlyDatabaseFailsTheApplyByNameAndKeepsEveryChange) {
    // An immutable file is read-only even for root; skip where the file system has no such flag.
    struct Immutable {
        explicit Immutable(std::string path) : path(std::move(path)) {
            made = std::system(("chattr +i '" + this->path + "' 2>/dev/null").c_str()) == 0;
        }
        ~Immutable() { Release(); }
        void Release() {
            if (made) std::system(("chattr -i '" + path + "'").c_str());
            made = false;
        }
        std::string path;
        bool made;
    } immutable(DatabasePath());
    if (!immutable.made) GTEST_SKIP() << "no immutable files here";
    units.Open();
    units.Append();
    units.FieldByName("unitname").SetAsString("米");
    try {
        units.ApplyUpdates();
        ADD_FAILURE() << "wrote to a read-only file";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("数据库文件是只读的"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(DatabasePath()), std::string::npos) << e.what();
    }
    EXPECT_EQ(units.PendingChangeCount(), 1);
    immutable.Release();
    units.ApplyUpdates();
    EXPECT_EQ(Query("SELECT count(*) FROM units WHERE unitname='米'"), "1");
}
