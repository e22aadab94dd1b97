#include <gtest/gtest.h>

#include <functional>

#include "app/AppError.h"
#include "store/Schema.h"
#include "store/Schemas.h"
#include "tests/store/StoreFixture.h"

struct ComposeCase {
    const char* statement;
    const char* filter;
    const char* expected;
};

class ComposeStatementTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeStatementTest, AddsTheFilterAndExpandsTheWhereMacro) {
    EXPECT_EQ(ComposeStatement(GetParam().statement, GetParam().filter), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComposeStatementTest,
    ::testing::Values(ComposeCase{"SELECT a\n  FROM\n    t\n  WHERE {Where}\n", "",
                                  "SELECT a\n  FROM\n    t\n  WHERE  (1=1)\n"},
                      ComposeCase{"SELECT a\n  FROM\n    t\n  WHERE {Where}\n",
                                  "editdate between '2011-01-29' and '2011-03-01'",
                                  "SELECT a\n  FROM\n    t\n  WHERE  (1=1)\n AND (editdate between "
                                  "'2011-01-29' and '2011-03-01') "},
                      ComposeCase{"SELECT *\nFROM locations\n", "", "SELECT *\nFROM locations\n"},
                      ComposeCase{"SELECT *\nFROM locations\n", "location_id=1",
                                  "SELECT *\nFROM locations\n WHERE location_id=1 "}));

TEST(QuoteSqlTextTest, DoublesQuotesSoAKeyCannotEndTheLiteral) {
    EXPECT_EQ(QuoteSqlText("ABC-1"), "'ABC-1'");
    EXPECT_EQ(QuoteSqlText("x' OR '1'='1"), "'x'' OR ''1''=''1'");
}

TEST(ConnectionManagerTest, ConnectionStringCarriesTheFolderExactly) {
    for (const std::string folder : {"/opt/solvane/", "/home/张三/My Programs/光伏 设计;v2/"}) {
        const std::string path = folder + "data/tmpData.db";
        const std::string text = ConnectionManager::SqliteConnectionString(path);
        EXPECT_EQ(text, "AnyDAC?AuxDriver=SQLite;Database=" + path + ";");
        EXPECT_EQ(ConnectionManager::DatabasePathOf(text), path);
    }
}

TEST(ConnectionManagerTest, UnknownDefinitionIsNamed) {
    ConnectionManager connections;
    try {
        connections.NewConnection("SQLite");
        FAIL();
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(),
                     "Cannot find connection definition \"SQLite\" in collection of type "
                     "ConnectionDefinitions");
    }
}

class MainSchemaTest : public StoreFixture {
protected:
    MainSchemaTest() : schema(connections) { AddMainSchema(schema); }
    Schema schema;
};

TEST_F(MainSchemaTest, SysConfReadsAVariableAndIsEmptyForAMissingOne) {
    auto connection = connections.NewConnection();
    auto dataset = schema.NewDataset(*connection, "sys_conf");
    dataset->ParamByName("theVar").SetAsString("sunratetime");
    dataset->Open();
    ASSERT_FALSE(dataset->IsEmpty());
    EXPECT_EQ(dataset->FieldByName("theValue").AsInteger(), 0);
    dataset->ParamByName("theVar").SetAsString("nosuchvar");
    dataset->Open();
    EXPECT_TRUE(dataset->IsEmpty());
}

TEST_F(MainSchemaTest, SetupDateTimeStoresAnIntegerAsDecimalTextAndIgnoresMissingRows) {
    auto connection = connections.NewConnection();
    auto command = schema.NewCommand(*connection, "setupdatetime");
    command->ParamByName("theVar").SetAsString("sunratetime");
    command->ParamByName("theValue").SetAsInteger(4102444800LL);
    EXPECT_EQ(command->Execute(), 1);
    EXPECT_EQ(
        Query(
            "SELECT theValue || '|' || typeof(theValue) FROM sys_conf WHERE theVar='sunratetime'"),
        "4102444800|text");
    command->ParamByName("theVar").SetAsString("nosuchvar");
    EXPECT_EQ(command->Execute(), 0);
}

struct StoredStatement {
    const char* name;
    bool command;  // a command, else a dataset
    const char* statement;
};

void PrintTo(const StoredStatement& c, std::ostream* os) { *os << c.name; }

class StoredStatementTest : public StoreFixture,
                            public ::testing::WithParamInterface<StoredStatement> {
protected:
    StoredStatementTest() : schema(connections) {
        AddMainSchema(schema);
        AddUnitSchema(schema);
        AddSuntimeSchema(schema);
        AddProjectsSchema(schema);
    }
    Schema schema;
};

TEST_P(StoredStatementTest, IsStoredExactly) {
    const StoredStatement& c = GetParam();
    EXPECT_EQ(c.command ? schema.Command(c.name).statement : schema.Dataset(c.name).statement,
              c.statement);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStatement, StoredStatementTest,
    ::testing::Values(
        StoredStatement{"userversion", false, "PRAGMA user_version;\n"},
        StoredStatement{
            "sys_conf", false,
            "SELECT\n    theValue\nFROM\n    sys_conf\n  WHERE\n    theVar = :theVar\n"},
        StoredStatement{"setupdatetime", true,
                        "UPDATE\n    sys_conf\n  SET\n    theValue = :theValue\n  WHERE\n    "
                        "theVar = :theVar\n"},
        StoredStatement{"units", false,
                        "SELECT \n    pGUID, unitname\n  FROM\n    units\n  WHERE {Where}\n"},
        StoredStatement{"locations", false, "SELECT *\nFROM locations\n"},
        StoredStatement{"suntime", false,
                        "SELECT \n    city, avgtime, location_id, parent_id\n  FROM\n    "
                        "suntime\n  WHERE {Where}\n"},
        StoredStatement{"projectsm", false,
                        "SELECT \n    pGUID, prono, protitle, createdate, editdate, vername, \n    "
                        "state, startdate, enddate, address, latitude, raindays,\n    suntime, "
                        "worktime, vdeep\n  FROM\n    projectsm\n  WHERE {Where}\n"},
        StoredStatement{"projectsd", false,
                        "SELECT \n    pGUID, proGUID, equipmentno, equipmentname, unit, unitq, "
                        "\n    unitw, usehours\n  FROM\n    projectsd\n  WHERE {Where}\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSchemaTest, MissingNamesAreReportedWithTheirCollection) {
    auto connection = connections.NewConnection();
    auto dataset = schema.NewDataset(*connection, "sys_conf");
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { schema.Dataset("projects"); },
         "Cannot find dataset \"projects\" in collection of type Datasets"},
        {[&] { schema.Command("setup"); },
         "Cannot find command \"setup\" in collection of type Commands"},
        {[&] { dataset->ParamByName("var"); },
         "Cannot find parameter \"var\" in collection of type Parameters"},
        {[&] { dataset->FieldByName("value"); },
         "Cannot find field \"value\" in collection of type Fields"},
    };
    for (const auto& [call, text] : cases) {
        try {
            call();
            ADD_FAILURE() << text;
        } catch (const AppError& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
}

TEST(FloatToTextTest, ShortestTextWithFifteenDigitsWhateverTheLocale) {
    const std::pair<double, const char*> cases[] = {{4.5, "4.5"},
                                                    {3.86, "3.86"},
                                                    {0.1, "0.1"},
                                                    {-2.0, "-2"},
                                                    {1e20, "1E20"},
                                                    {1.5e-5, "1.5E-5"},
                                                    {1.0 / 3.0, "0.333333333333333"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(FloatToText(value), text);
}
