#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AppError.h"
#include "sizing/SizingCalculation.h"
#include "support/ScriptedMessageBoxes.h"

namespace {

class RecordingSink : public SizingSink {
public:
    void WriteTotalAH(const std::string& text) override { written.push_back("TotalAH " + text); }
    void WritePanelWP(const std::string& text) override { written.push_back("PanelWP " + text); }
    void WriteUnitAH(const std::string& text) override { written.push_back("UnitAH " + text); }
    std::vector<std::string> written;
};

// The panel's defaults with 北京 picked under the standard coefficient.
SizingEntries Beijing(SizingMethod method) {
    SizingEntries e;
    e.loadPower = 30;
    e.workTime = 8;
    e.sunRateValue = 3.86;
    e.sunRateText = "3.86";
    e.workVoltage = "24";
    e.rainDays = "4";
    e.vDeep = "70";
    e.chDays = "3";
    e.radiance = "1";
    e.method = method;
    e.standardCoefficient = true;
    e.cityMonths = std::array<double, 12>{2.22, 2.93, 3.99, 5.02, 5.72, 5.51,
                                          4.75, 4.57, 4.15, 3.18, 2.32, 1.95};
    e.latitude = 39.9050;
    e.city = "北京市";
    return e;
}

void Custom(SizingEntries& e) {
    e.standardCoefficient = false;
    e.sunRateValue = 5;
    e.sunRateText = "5";
}

struct CheckCase {
    const char* name;
    SizingMethod method;
    std::function<void(SizingEntries&)> change;
    const char* panelWP;
    const char* designLine;
    const char* rechargeLine;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class DesignMonthTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DesignMonthTest, SizesForTheDesignMonthAndChecksTheRecharge) {
    const CheckCase& c = GetParam();
    SizingEntries entries = Beijing(c.method);
    c.change(entries);
    RecordingSink sink;
    const auto result = RunSizing(entries, sink, '.');
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(sink.written,
              (std::vector<std::string>{"TotalAH 10.0", std::string("PanelWP ") + c.panelWP,
                                        "UnitAH 71.4"}));
    EXPECT_EQ(result->panelWPText, c.panelWP);
    EXPECT_EQ(result->designLine, c.designLine);
    EXPECT_EQ(result->rechargeLine, c.rechargeLine);
    EXPECT_EQ(result->dailyLoad, 240);
}

const auto kFlat = [](SizingEntries& e) { e.tilt = "0"; };

INSTANTIATE_TEST_SUITE_P(
    Cases, DesignMonthTest,
    ::testing::Values(
        // 100 x 240 x 7 / 3 / 1.95 / 1 / 80; the panel refills in exactly C days by design.
        CheckCase{"TwoFlatSizesForDecember", SizingMethod::Two, kFlat, "359.0",
                  "设计月份：12月（1.95 kWh/m²，倾角 0°）", "充满天数：3.0 天（12月）"},
        CheckCase{"TwoAtTheBestTilt", SizingMethod::Two, [](SizingEntries&) {}, "182.6",
                  "设计月份：7月（3.83 kWh/m²，倾角 51°）", "充满天数：3.0 天（7月）"},
        CheckCase{"TwoWithFullEfficiency", SizingMethod::Two,
                  [](SizingEntries& e) {
                      kFlat(e);
                      e.efficiency = 100;
                  },
                  "287.2", "设计月份：12月（1.95 kWh/m²，倾角 0°）", "充满天数：3.0 天（12月）"},
        CheckCase{"TwoWithTheCustomCoefficient", SizingMethod::Two, Custom, "140.0",
                  "设计月份：全年（5.00）", "充满天数：3.0 天（全年）"},
        CheckCase{"TwoForACityWithoutMonths", SizingMethod::Two,
                  [](SizingEntries& e) { e.cityMonths.reset(); }, "181.3", "设计月份：全年（3.86）",
                  "充满天数：3.0 天（全年）"},
        CheckCase{"TwoForACityWithoutLatitude", SizingMethod::Two,
                  [](SizingEntries& e) { e.latitude.reset(); }, "181.3", "设计月份：全年（3.86）",
                  "充满天数：3.0 天（全年）"},
        // Method one keeps its figures; only the check is new.
        CheckCase{"OneFlatCannotRefillInDecember", SizingMethod::One, kFlat, "118.4",
                  "设计月份：12月（1.95 kWh/m²，倾角 0°）",
                  "充满天数：无法充满（12月发电量低于每日负载）"},
        CheckCase{"OneAtTheBestTilt", SizingMethod::One, [](SizingEntries&) {}, "118.4",
                  "设计月份：7月（3.83 kWh/m²，倾角 51°）", "充满天数：7.8 天（7月）"},
        CheckCase{"OneWithTheCustomCoefficient", SizingMethod::One, Custom, "91.4",
                  "设计月份：全年（5.00）", "充满天数：7.6 天（全年）"},
        CheckCase{"OneCannotRefillAllYear", SizingMethod::One,
                  [](SizingEntries& e) {
                      Custom(e);
                      e.efficiency = 10;
                  },
                  "91.4", "设计月份：全年（5.00）",
                  "充满天数：无法充满（日均发电量低于每日负载）"}));

struct FailureCase {
    const char* name;
    SizingMethod method;
    std::function<void(SizingEntries&)> change;
    std::vector<std::string> written;
    const char* error;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class MethodTwoFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MethodTwoFailureTest, StopsWhereMethodOneWouldAndKeepsEarlierResults) {
    const FailureCase& c = GetParam();
    SizingEntries entries = Beijing(c.method);
    c.change(entries);
    RecordingSink sink;
    try {
        RunSizing(entries, sink, '.');
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_STREQ(error.what(), c.error);
    }
    EXPECT_EQ(sink.written, c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MethodTwoFailureTest,
    ::testing::Values(FailureCase{"ZeroRechargeDays",
                                  SizingMethod::Two,
                                  [](SizingEntries& e) { e.chDays = "0"; },
                                  {"TotalAH 10.0"},
                                  "Floating point division by zero"},
                      FailureCase{"ZeroEfficiency",
                                  SizingMethod::Two,
                                  [](SizingEntries& e) { e.efficiency = 0; },
                                  {"TotalAH 10.0"},
                                  "Floating point division by zero"},
                      FailureCase{"ZeroVoltage",
                                  SizingMethod::Two,
                                  [](SizingEntries& e) { e.workVoltage = "0"; },
                                  {},
                                  "Floating point division by zero"},
                      FailureCase{"TiltOutOfRange",
                                  SizingMethod::Two,
                                  [](SizingEntries& e) { e.tilt = "91"; },
                                  {"TotalAH 10.0"},
                                  "安装倾角“91”无效：应为“最佳”或0到90之间的整数。"},
                      FailureCase{"TiltNoNumberAfterMethodOnesResults",
                                  SizingMethod::One,
                                  [](SizingEntries& e) { e.tilt = "abc"; },
                                  {"TotalAH 10.0", "PanelWP 118.4", "UnitAH 71.4"},
                                  "安装倾角“abc”无效：应为“最佳”或0到90之间的整数。"}));

TEST(MethodTwo, ZeroCoefficientIsRefusedAsInMethodOne) {
    ScriptedMessageBoxes messages;
    SizingEntries entries = Beijing(SizingMethod::Two);
    entries.sunRateValue = 0;
    entries.sunRateText = "";
    RecordingSink sink;
    EXPECT_FALSE(RunSizing(entries, sink, '.').has_value());
    EXPECT_TRUE(sink.written.empty());
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "日照系数不能为0。");
}

TEST(MethodTwo, TheResultCarriesTheMonthsAndTheirYield) {
    RecordingSink sink;
    SizingEntries entries = Beijing(SizingMethod::One);
    entries.tilt = "0";
    const auto flat = RunSizing(entries, sink, '.');
    ASSERT_TRUE(flat.has_value());
    EXPECT_TRUE(flat->design.monthly);
    EXPECT_EQ(flat->design.months[11], 1.95);
    EXPECT_NEAR(flat->DailyYield(11), 118.430792005921 * 1.95 * 0.8, 1e-9);
    EXPECT_LT(flat->DailyYield(11), 240);  // below the load
    EXPECT_GT(flat->DailyYield(5), 240);

    Custom(entries);
    const auto annual = RunSizing(entries, sink, '.');
    ASSERT_TRUE(annual.has_value());
    EXPECT_FALSE(annual->design.monthly);
    EXPECT_EQ(annual->design.month, 0);
    for (double h : annual->design.months) EXPECT_EQ(h, 5);
}

}  // namespace
