#include <gtest/gtest.h>

#include "store/Sqlite.h"
#include "store/UDMSuntime.h"
#include "tests/store/StoreFixture.h"

// The monthly sunshine of the reference module, on a database made before the monthly table
// existed and on one that has it.
class MonthlySunshineTest : public StoreFixture {
protected:
    void AddMonthTable() {
        auto db = SqliteConnection::Open(DatabasePath());
        db->Execute(
            "CREATE TABLE sunmonths (location_id INTEGER PRIMARY KEY, m01 REAL, m02 REAL, "
            "m03 REAL, m04 REAL, m05 REAL, m06 REAL, m07 REAL, m08 REAL, m09 REAL, m10 REAL, "
            "m11 REAL, m12 REAL);"
            "INSERT INTO sunmonths VALUES (101, 2.22, 2.93, 3.99, 5.02, 5.72, 5.51, 4.75, 4.57, "
            "4.15, 3.18, 2.32, 1.95), (102, 1, 1, 1, 1, 1, NULL, 1, 1, 1, 1, 1, 1),"
            "(103, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1), (104, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
            "-2);");
    }
    void OpenModule() {
        module.dtMaster.Open();
        module.dtLocations.Open();
        module.OpenMonths();
    }

    TDMSuntime module{connections};
};

TEST_F(MonthlySunshineTest, AnOlderDatabaseOpensAndNoCityHasMonths) {
    OpenModule();
    EXPECT_TRUE(module.dtMaster.Active());
    EXPECT_FALSE(module.dtMonths.Active());
    EXPECT_FALSE(module.MonthsOf(101).has_value());
}

TEST_F(MonthlySunshineTest, ACityGetsItsTwelveValuesInMonthOrder) {
    AddMonthTable();
    OpenModule();
    ASSERT_TRUE(module.dtMonths.Active());
    const auto months = module.MonthsOf(101);
    ASSERT_TRUE(months.has_value());
    EXPECT_DOUBLE_EQ((*months)[0], 2.22);
    EXPECT_DOUBLE_EQ((*months)[6], 4.75);
    EXPECT_DOUBLE_EQ((*months)[11], 1.95);
    EXPECT_FALSE(module.MonthsOf(102).has_value()) << "a month without a value";
    // A month without sunshine is no figure either: the annual value holds.
    EXPECT_FALSE(module.MonthsOf(103).has_value()) << "a month of 0";
    EXPECT_FALSE(module.MonthsOf(104).has_value()) << "a negative month";
    EXPECT_FALSE(module.MonthsOf(999).has_value()) << "a city without a row";
}
