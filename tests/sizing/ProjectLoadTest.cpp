#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sizing/Extended.h"
#include "sizing/ProjectLoad.h"
#include "sizing/SizingCalculation.h"

void PrintTo(const ProjectLoad& load, std::ostream* os) {
    *os << load.power << " W, " << load.dailyEnergy << " Wh";
}

namespace {

// Three lines, the last without hours of use: 1000 + 10 + 120 W, 8000 + 240 + 0 Wh.
std::vector<EquipmentLine> ThreeLines() {
    return {{"E1", "4", "250", "8"}, {"E2", "1", "10", "24"}, {"E3", "2", "60", ""}};
}

std::string ErrorOf(const std::vector<EquipmentLine>& lines) {
    try {
        SumProjectLoad(lines);
    } catch (const ProjectLoadError& error) {
        return error.what();
    }
    return "<none>";
}

std::string ErrorOf(const ProjectSite& site) {
    try {
        PrepareProjectPanelEntries({1, 100, 800}, site, '.');
    } catch (const ProjectLoadError& error) {
        return error.what();
    }
    return "<none>";
}

// The daily energy the panel computes from the two texts it is given: the product of the two
// editors' values as doubles.
double PanelEnergy(const ProjectPanelEntries& entries, char separator) {
    return MultiplyDoubles(SpinValue(entries.loadPower, separator),
                           SpinValue(entries.workTime, separator));
}

TEST(SumProjectLoadTest, EmptyCountsAreZeroAndBlanksAreIgnored) {
    const ProjectLoad load = SumProjectLoad(ThreeLines());
    EXPECT_EQ(load.lines, 3);
    EXPECT_EQ(load.power, 1130);
    EXPECT_EQ(load.dailyEnergy, 8240);
    EXPECT_EQ(ProjectLoadText(load), "合计：3 项，总功率 1130 W，每日耗电 8240 Wh");

    const ProjectLoad blanks = SumProjectLoad({{"", " 3 ", "", "5"}, {"", "2", "7\t", " 10"}});
    EXPECT_EQ(blanks.power, 14);
    EXPECT_EQ(blanks.dailyEnergy, 140);
    EXPECT_EQ(ProjectLoadText(SumProjectLoad({})), "合计：0 项，总功率 0 W，每日耗电 0 Wh");
}

TEST(SumProjectLoadTest, TotalsUpTo2Pow53AreTakenExactly) {
    // 2^53 = 9007199254740992 = 2 x 4503599627370496.
    const ProjectLoad load = SumProjectLoad({{"A", "2", "4503599627370496", "1"}});
    EXPECT_EQ(load.power, kMaxProjectTotal);
    EXPECT_EQ(load.dailyEnergy, kMaxProjectTotal);
    // A count far beyond any total does no harm where the line's power is 0.
    EXPECT_EQ(SumProjectLoad({{"A", "99999999999999999999999999", "0", "5"}}).power, 0);
}

struct LineErrorCase {
    const char* name;
    std::vector<EquipmentLine> lines;
    const char* error;
};
void PrintTo(const LineErrorCase& c, std::ostream* os) { *os << c.name; }

class LineErrorTest : public ::testing::TestWithParam<LineErrorCase> {};

TEST_P(LineErrorTest, NamesTheLine) { EXPECT_EQ(ErrorOf(GetParam().lines), GetParam().error); }

INSTANTIATE_TEST_SUITE_P(
    Lines, LineErrorTest,
    ::testing::Values(
        LineErrorCase{"TextThatIsNoNumber",
                      {{"E1", "4", "250", "8"}, {"E2", "abc", "10", "24"}},
                      "设备编号“E2”的数量“abc”不是有效的数字：应为不带符号的整数。"},
        LineErrorCase{"Fraction",
                      {{"E1", "4", "250", "2.5"}},
                      "设备编号“E1”的每日使用时间“2.5”不是有效的数字：应为不带符号的整数。"},
        LineErrorCase{"NegativePowerWithoutNumber",
                      {{"E1", "1", "1", "1"}, {" ", "1", "-5", "1"}},
                      "第 2 行（未填设备编号）的功率“-5”不是有效的数字：应为不带符号的整数。"},
        LineErrorCase{"PowerOver2Pow53",
                      {{"E1", "1", "9007199254740992", "0"}, {"E2", "1", "1", "0"}},
                      "设备编号“E2”：加上这一行，总功率超过 9007199254740992 W，无法计算。"},
        LineErrorCase{"EnergyOver2Pow53",
                      {{"E1", "1", "4503599627370496", "2"}, {"E2", "1", "1", "1"}},
                      "设备编号“E2”：加上这一行，每日耗电超过 9007199254740992 Wh，无法计算。"},
        LineErrorCase{"HugeCountsOnOneLine",
                      {{"E9", "99999999999999999999999", "99999999999999999999999", "1"}},
                      "设备编号“E9”：加上这一行，总功率超过 9007199254740992 W，无法计算。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareProjectPanelEntriesTest, TakesTheSiteAndLeavesEmptyFieldsOut) {
    const ProjectLoad load = SumProjectLoad(ThreeLines());
    const ProjectPanelEntries entries = PrepareProjectPanelEntries(load, {"3", "4.5", "70"}, ',');
    EXPECT_EQ(entries.loadPower, "1130");
    EXPECT_EQ(entries.workTime, "7,292");  // 1130 x 7.292 = 8239.96
    EXPECT_EQ(entries.rainDays, "3");
    EXPECT_EQ(entries.vDeep, "70");
    EXPECT_EQ(entries.sunRate, "4,5");

    const ProjectPanelEntries empty = PrepareProjectPanelEntries(load, {"", " ", ""}, '.');
    EXPECT_FALSE(empty.rainDays);
    EXPECT_FALSE(empty.vDeep);
    EXPECT_FALSE(empty.sunRate);
    EXPECT_EQ(empty.loadPower, "1130");

    // No power: no energy, whatever the time.
    EXPECT_EQ(PrepareProjectPanelEntries({2, 0, 0}, {}, '.').workTime, "0");
}

TEST(PrepareProjectPanelEntriesTest, RefusesSiteFieldsThatAreNoNumberOrOutOfLimits) {
    EXPECT_EQ(ErrorOf(ProjectSite{"", "", "abc"}),
              "工程的放电深度“abc”不是整数，无法填入快速计算面板。");
    EXPECT_EQ(ErrorOf(ProjectSite{"", "", "0"}), "工程的放电深度 0 超出范围：应在 1 到 100 之间。");
    EXPECT_EQ(ErrorOf(ProjectSite{"19", "", ""}),
              "工程的连阴天数 19 超出范围：应在 1 到 18 之间。");
    EXPECT_EQ(ErrorOf(ProjectSite{"3.5", "", ""}),
              "工程的连阴天数“3.5”不是整数，无法填入快速计算面板。");
    EXPECT_EQ(ErrorOf(ProjectSite{"", "4,5", ""}),
              "工程的日照系数“4,5”不是数字，无法填入快速计算面板。");
    EXPECT_EQ(ErrorOf(ProjectSite{"", "0.4", ""}),
              "工程的日照系数 0.4 超出范围：应在 0.5 到 24 之间。");
    EXPECT_EQ(ErrorOf(ProjectSite{"1", "24", "100"}), "<none>");
    EXPECT_EQ(ErrorOf(ProjectSite{"18", "0.5", "1"}), "<none>");
}

// The panel multiplies the power and the time as doubles; its product must give the list's
// daily energy within 0.1 Wh, with no more decimals than that needs.
class WorkTimeTest : public ::testing::TestWithParam<ProjectLoad> {};

TEST_P(WorkTimeTest, PanelProductGivesTheDailyEnergyWithinATenthOfAWattHour) {
    const ProjectLoad load = GetParam();
    for (const char separator : {'.', ','}) {
        const ProjectPanelEntries entries = PrepareProjectPanelEntries(load, {}, separator);
        const double energy = static_cast<double>(load.dailyEnergy);
        EXPECT_LE(std::fabs(PanelEnergy(entries, separator) - energy), 0.1) << entries.workTime;
        // One decimal fewer would not do.
        const auto point = entries.workTime.find(separator);
        if (point == std::string::npos) continue;
        const int fewerDecimals = static_cast<int>(entries.workTime.size() - point) - 2;
        const long double scale = std::pow(10.0L, fewerDecimals);
        const long double exact = static_cast<long double>(load.dailyEnergy) / load.power;
        const double fewer = static_cast<double>(std::roundl(exact * scale) / scale);
        EXPECT_GT(std::fabs(MultiplyDoubles(static_cast<double>(load.power), fewer) - energy), 0.1)
            << entries.workTime;
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, WorkTimeTest,
                         ::testing::Values(ProjectLoad{3, 1130, 8240},  // 7.292
                                           ProjectLoad{1, 420, 2160},   // 5.142857...
                                           ProjectLoad{2, 30, 240},     // exactly 8
                                           ProjectLoad{2, 3, 10},       // 3.333...
                                           ProjectLoad{5, 7777777, 123456789},
                                           ProjectLoad{9, 987654321, 19753086421},
                                           ProjectLoad{1, 1, 0}));

}  // namespace
