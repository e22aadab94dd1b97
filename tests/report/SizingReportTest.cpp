// The sizing report as the command line writes it, read back as a user's PDF viewer sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/PdfReadBack.h"
#include "support/TempFolder.h"
#include "support/TestInstallation.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct ReportCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> expected;  // texts the report must carry
};

class SizingReportTest : public ::testing::TestWithParam<ReportCase> {
protected:
    TestInstallation m_installation;
    TempFolder m_dir;
};

}  // namespace

TEST_P(SizingReportTest, CarriesSiteEntriesAndResultsAsRealTextInEmbeddedFonts) {
    const std::string pdf = m_dir.File("计算书.pdf");
    std::vector<std::string> args = GetParam().args;
    for (const char* extra : {"--database", "", "--report", ""}) args.push_back(extra);
    args[args.size() - 3] = m_installation.DatabasePath();
    args.back() = pdf;
    const ProgramRun run = RunProgram(SOLVANE_SIZE_EXE, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The results on the console are unchanged by the report.
    EXPECT_TRUE(Contains(run.out, "需求电池板功率：")) << run.out;

    const PdfReadBack report(pdf);
    for (const std::string& text : GetParam().expected)
        EXPECT_TRUE(report.Has(text)) << text << "\n" << report.text;
    EXPECT_TRUE(report.AllFontsEmbedded()) << report.fonts;
    EXPECT_TRUE(Contains(report.fonts, "WenQuanYi")) << report.fonts;
    EXPECT_GE(report.pages, 1);
    EXPECT_LE(report.pages, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Sites, SizingReportTest,
    ::testing::Values(
        // Method one with the recharge check on the best tilt; the horizontal December 1.95.
        ReportCase{
            "city_method_one",
            {"--city", "北京市"},
            {"独立光伏系统设计计算书", "北京市", "116.4053°", "39.9050°", "3.86", "计算方法一",
             "10.0 AH", "118.4 W", "71.4 AH", "校核月份：7月（3.83 kWh/m²/日，倾角 51°）",
             "充满天数：7.8 天（7月），超过设定的 3 天", "1.95", "数据来源", "第 2 页，共 2 页"}},
        ReportCase{"city_method_two_flat",
                   {"--city", "北京市", "--method", "2", "--tilt", "0"},
                   {"计算方法二", "359.0 W", "设计月份：12月（1.95 kWh/m²/日，倾角 0°）",
                    "充满天数：3.0 天（12月），不超过设定的 3 天", "系统效率", "80 %"}},
        // Method three: its target, the weather check's figures and the worst year's charge.
        ReportCase{"city_method_three",
                   {"--city", "重庆市", "--method", "3"},
                   {"计算方法三", "362.1 W", "供电保证率设定值：99.00%", "逐日模拟",
                    "历史天气（1970–2017）：供电保证率 99.00%", "历史天气校核", "最长连续缺电",
                    "最差年份 2006 年的蓄电池电量", "GPL-3.0", "第 2 页，共 2 页"}},
        ReportCase{"city_method_one_weather",
                   {"--city", "重庆市"},
                   {"计算方法一", "173.8 W", "供电保证率 88.99%", "平均每年缺电 70.9 天"}},
        ReportCase{
            "custom",
            {"--sun", "5", "--load", "45", "--rain-days", "5"},
            {"自定系数", "45 W", "5 天", "4 天", "15.0 AH", "128.6 W", "128.6 AH",
             "校核月份：全年（5.00 kWh/m²/日）", "充满天数：11.7 天（全年），超过设定的 4 天",
             "历史天气：自定系数没有逐日天气记录，未作校核。"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SizingReportFailure, AnUnwritableReportIsAnErrorNamingItAfterTheResults) {
    TempFolder dir;
    const std::string pdf = dir.File("missing/report.pdf");
    const ProgramRun run = RunProgram(SOLVANE_SIZE_EXE, {"--sun", "5", "--report", pdf});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(Contains(run.out, "需求蓄电池容量：71.4 AH")) << run.out;
    EXPECT_TRUE(Contains(run.err, pdf)) << run.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST(SizingReportFailure, TheAllCitiesTableHasNoReport) {
    TempFolder dir;
    const ProgramRun run =
        RunProgram(SOLVANE_SIZE_EXE, {"--all-cities", "--report", dir.File("report.pdf")});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(Contains(run.err, "--report")) << run.err;
}
