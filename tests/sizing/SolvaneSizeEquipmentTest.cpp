// solvane-size with the equipment library: the configuration, the CSV bill, the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/Sqlite.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TestInstallation.h"

namespace {

ProgramRun RunTool(const std::vector<std::string>& args) {
    return RunProgram(SOLVANE_SIZE_EXE, args);
}

const std::vector<std::string> kBeijingPicks{"--city",       "北京市",
                                             "--method",     "2",
                                             "--module",     "36片单晶组件 100W",
                                             "--battery",    "铅酸蓄电池 12V 100AH",
                                             "--controller", "PWM控制器 30A"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace

class SolvaneSizeEquipment : public ::testing::Test {
protected:
    std::vector<std::string> Picks(const std::vector<std::string>& more = {}) const {
        return With(With(kBeijingPicks, {"--database", installation.DatabasePath()}), more);
    }
    TestInstallation installation;
    TempFolder dir;
};

TEST_F(SolvaneSizeEquipment, PrintsTheConfigurationAndWritesTheBillAsCsv) {
    const std::string bom = dir.File("清单.csv");
    const ProgramRun run = RunTool(Picks({"--bom", bom}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line :
         {"需求电池板功率：182.6 W\n", "  组件串联 2 块：2 × 18.0 V ≥ 1.25 × 24 V\n",
          "  方阵：2 × 1 = 2 块，200 W\n", "  蓄电池串联 2 只：24 V ÷ 12 V = 2\n",
          "  控制器 1 台：7.5 A ÷ 30 A，向上取整为 1\n", "  合计\t\t\t\t1770.00\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_EQ(ReadFile(bom),
              "名称,型号,数量,单价,金额\n"
              "光伏组件,36片单晶组件 100W,2,230.00,460.00\n"
              "蓄电池,铅酸蓄电池 12V 100AH,2,600.00,1200.00\n"
              "控制器,PWM控制器 30A,1,110.00,110.00\n"
              "合计,,,,1770.00\n");
}

TEST_F(SolvaneSizeEquipment, AnUnknownModelIsABadCommandLineNamingIt) {
    const ProgramRun run = RunTool(
        With({"--sun", "5", "--database", installation.DatabasePath()}, {"--battery", "无此电池"}));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "");  // nothing computed
    EXPECT_NE(run.err.find("设备库中没有蓄电池型号“无此电池”"), std::string::npos) << run.err;
    EXPECT_EQ(RunTool({"--sun", "5", "--bom", dir.File("x.csv")}).exitCode, 3);
}

TEST_F(SolvaneSizeEquipment, ListsTheLibraryWithAModelOfTheUsersOwn) {
    SqliteConnection::Open(installation.DatabasePath())
        ->Execute(
            "INSERT INTO equipment_modules VALUES ('自有组件', 150, 18.5, 22.5, 8.1, 8.7, 320)");
    const ProgramRun run = RunTool({"--list-equipment", "--database", installation.DatabasePath()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("组件,36片单晶组件 100W,100,18,21.6,5.56,6,230\n"), std::string::npos);
    EXPECT_NE(run.out.find("组件,自有组件,150,18.5,22.5,8.1,8.7,320\n"), std::string::npos);
    EXPECT_NE(run.out.find("控制器,MPPT控制器 40A,MPPT,12/24/48,40,150,650\n"), std::string::npos);
}
