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

TEST(SqliteTest, AFileThatIsNoDatabaseOrMissingIsRefusedAtOpenInChinese) {
    TempFolder dir;
    WriteFile(dir.File("text.db"), std::string(4096, 'x'));
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("text.db"),
         "数据库文件“" + dir.File("text.db") + "”无法打开：该文件不是数据库（"},
        {dir.File("none.db"), "数据库文件“" + dir.File("none.db") + "”不存在。"}};
    for (const auto& [path, text] : cases) {
        try {
            SqliteConnection::Open(path);
            ADD_FAILURE() << "opened " << path;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(text, 0), 0u) << e.what();
        }
    }
}
