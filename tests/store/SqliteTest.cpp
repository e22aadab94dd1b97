#include <gtest/gtest.h>

#include "app/AppError.h"
#include "store/Sqlite.h"
#include "support/TempFolder.h"

TEST(SqliteTest, MissingFileIsAnErrorNamingThePathAndIsNotCreated) {
    TempFolder dir;
    const std::string path = dir.File("absent.db");
    try {
        SqliteConnection::Open(path);
        FAIL() << "opened a missing file";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_THROW(ReadFile(path), std::runtime_error);
}

TEST(SqliteTest, AFileThatIsNoDatabaseIsRefusedAtOpen) {
    TempFolder dir;
    WriteFile(dir.File("text.db"), std::string(4096, 'x'));
    try {
        SqliteConnection::Open(dir.File("text.db"));
        FAIL() << "opened a text file as a database";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("not a database"), std::string::npos) << e.what();
    }
}
