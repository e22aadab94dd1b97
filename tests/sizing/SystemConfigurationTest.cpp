#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/AppError.h"
#include "sizing/Equipment.h"
#include "sizing/SizingCalculation.h"
#include "sizing/SystemConfiguration.h"

namespace {

const ModuleModel k100W{"100W", 100, 18.0, 21.6, 5.56, 6.0, 230};
const ModuleModel k400W{"400W", 400, 31.0, 37.1, 12.9, 13.7, 720};
const ModuleModel k50W{"50W", 50, 18.0, 21.6, 2.78, 3.0, 130};
// Vmp exactly 1.25 x 12 V: one module in series is enough, not two.
const ModuleModel kExact15V{"15V", 60, 15.0, 19.0, 4.0, 4.3, 100};
const BatteryModel k12V100{"12V100", 12, 100, 600};
const BatteryModel k12V200{"12V200", 12, 200, 1150};
const BatteryModel k36V50{"36V50", 36, 50, 2000};
const ControllerModel kPwm30{"PWM30", "PWM", "12/24", 30, 50, 110};
const ControllerModel kPwm20{"PWM20", "PWM", "12/24", 20, 50, 80};
const ControllerModel kMppt40{"MPPT40", "MPPT", "12/24/48", 40, 150, 650};
const ControllerModel kMppt90V{"MPPT90V", "MPPT", "12/24/48", 40, 90, 650};

struct RuleCase {
    const char* name;
    ConfigurationDemand demand;
    const ModuleModel* module;
    const BatteryModel* battery;
    const ControllerModel* controller;
    int inSeries, strings;              // 0: no array
    int batteriesInSeries, inParallel;  // 0: no bank
    int controllerCount;                // 0: no controller
    const char* problemPart;            // a part of the one problem; "" for none
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ConfigurationRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ConfigurationRules, CountsEachPart) {
    const RuleCase& c = GetParam();
    const SystemConfiguration s = ConfigureSystem(c.demand, c.module, c.battery, c.controller);
    EXPECT_EQ(s.array ? s.array->inSeries : 0, c.inSeries);
    EXPECT_EQ(s.array ? s.array->strings : 0, c.strings);
    EXPECT_EQ(s.bank ? s.bank->inSeries : 0, c.batteriesInSeries);
    EXPECT_EQ(s.bank ? s.bank->inParallel : 0, c.inParallel);
    EXPECT_EQ(s.controllers ? s.controllers->count : 0, c.controllerCount);
    if (*c.problemPart == 0) {
        EXPECT_TRUE(s.problems.empty()) << s.problems.front();
        EXPECT_TRUE(s.Complete());
    } else {
        ASSERT_EQ(s.problems.size(), 1u);
        EXPECT_NE(s.problems[0].find(c.problemPart), std::string::npos) << s.problems[0];
        EXPECT_FALSE(s.Complete());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationRules,
    ::testing::Values(
        // 北京, method two: 182.6 W, 71.4 AH at 24 V.
        RuleCase{"Beijing24V", {24, 182.6, 71.4}, &k100W, &k12V100, &kPwm30, 2, 1, 2, 1, 1, ""},
        RuleCase{"System12V", {12, 118.4, 71.4}, &k50W, &k12V100, &kPwm20, 1, 3, 1, 1, 1, ""},
        // 48 V: 60 V at Vmp needs 4 x 18 V; 4 x 21.6 x 1.15 = 99.4 V fits a 150 V MPPT.
        // 1.25 x 1600 W / 48 V = 41.7 A: two 40 A controllers.
        RuleCase{"System48V", {48, 1500, 300}, &k100W, &k12V200, &kMppt40, 4, 4, 4, 2, 2, ""},
        // 1.25 x 12 V = 15 V exactly; 120 W over 60 W and 200 AH over 100 AH are whole.
        RuleCase{
            "ExactMultiples", {12, 120, 200}, &kExact15V, &k12V100, &kPwm20, 1, 2, 1, 2, 1, ""},
        RuleCase{"BatteryDoesNotFit",
                 {24, 182.6, 71.4},
                 &k100W,
                 &k36V50,
                 &kPwm30,
                 2,
                 1,
                 0,
                 0,
                 1,
                 "不是整数"},
        // 48 V on 400 W modules: 2 x 31 V; 2 x 37.1 V x 1.15 = 85.3 V fits 90 V. On 100 W
        // modules 4 x 21.6 V x 1.15 = 99.4 V does not.
        RuleCase{"MpptStringFits", {48, 800, 100}, &k400W, &k12V100, &kMppt90V, 2, 1, 4, 1, 1, ""},
        RuleCase{"MpptStringLimitedByVoc",
                 {48, 800, 100},
                 &k100W,
                 &k12V100,
                 &kMppt90V,
                 0,
                 0,
                 4,
                 1,
                 0,
                 "没有合适的组串"},
        // PWM: 1.25 x 4 strings x 6 A = 30 A: one 30 A controller, two 20 A ones.
        RuleCase{
            "PwmCurrentAtRating", {24, 800, 100}, &k100W, &k12V100, &kPwm30, 2, 4, 2, 1, 1, ""},
        RuleCase{
            "PwmCurrentOverRating", {24, 800, 100}, &k100W, &k12V100, &kPwm20, 2, 4, 2, 1, 2, ""},
        RuleCase{"ControllerVoltageRefused",
                 {48, 800, 100},
                 &k400W,
                 &k12V100,
                 &kPwm30,
                 2,
                 1,
                 4,
                 1,
                 0,
                 "不含系统电压 48 V"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigurationLines, ShowEveryRuleWithItsNumbersAndThePricedList) {
    const SystemConfiguration s = ConfigureSystem({24, 182.6, 71.4}, &k100W, &k12V100, &kPwm30);
    const std::vector<std::string> expected{
        "组件串联 2 块：2 × 18.0 V ≥ 1.25 × 24 V",
        "组件并联 1 串：182.6 W ÷ (2 × 100 W)，向上取整为 1",
        "方阵：2 × 1 = 2 块，200 W",
        "蓄电池串联 2 只：24 V ÷ 12 V = 2",
        "蓄电池并联 1 组：71.4 AH ÷ 100 AH，向上取整为 1",
        "蓄电池组：2 × 1 = 2 只，100 AH，2.4 kWh",
        "控制器电流（PWM）：1.25 × 1 × 6.0 A = 7.5 A",
        "控制器 1 台：7.5 A ÷ 30 A，向上取整为 1",
    };
    EXPECT_EQ(s.lines, expected);
    EXPECT_EQ(s.overSizingLine, "超配：方阵 200 W ÷ 需求 182.6 W = 109.5%，超出 9.5%");
    ASSERT_EQ(s.bom.size(), 3u);
    EXPECT_EQ(s.bom[0].quantity, 2);
    EXPECT_DOUBLE_EQ(s.bom[0].amount, 460);
    EXPECT_DOUBLE_EQ(s.total, 460 + 1200 + 110);
    EXPECT_EQ(BillOfMaterialsCsv(s),
              "名称,型号,数量,单价,金额\n"
              "光伏组件,100W,2,230.00,460.00\n"
              "蓄电池,12V100,2,600.00,1200.00\n"
              "控制器,PWM30,1,110.00,110.00\n"
              "合计,,,,1770.00\n");
}

TEST(ConfigurationLines, MpptLinesAndPartsLeftOut) {
    const SystemConfiguration s = ConfigureSystem({48, 800, 100}, &k400W, nullptr, &kMppt90V);
    EXPECT_NE(std::find(s.lines.begin(), s.lines.end(),
                        "开路电压：2 × 37.1 V × 1.15 = 85.3 V ≤ 90 V（控制器最大输入电压）"),
              s.lines.end());
    EXPECT_NE(std::find(s.lines.begin(), s.lines.end(),
                        "控制器电流（MPPT）：1.25 × 800 W ÷ 48 V = 20.8 A"),
              s.lines.end());
    EXPECT_FALSE(s.bank);
    EXPECT_FALSE(s.Complete());  // no battery picked
    EXPECT_EQ(s.bom.size(), 2u);

    const SystemConfiguration none = ConfigureSystem({24, 0, 71.4}, &k100W, &k12V100, &kPwm30);
    EXPECT_FALSE(none.problems.empty());
    EXPECT_TRUE(none.bom.empty());

    // A demand no small system meets is a problem of its part, not a count that overflows.
    const SystemConfiguration huge = ConfigureSystem({24, 1e12, 71.4}, &k100W, &k12V100, &kPwm30);
    ASSERT_EQ(huge.problems.size(), 1u);
    EXPECT_EQ(huge.problems[0], "组件所需数量超过 10000，请检查设备参数和计算结果");
    EXPECT_FALSE(huge.array);
    EXPECT_TRUE(huge.bank);
}

TEST(ConfigurationDemandOf, TakesTheShownResultsAndTheWorkingVoltage) {
    SizingResult result;
    result.entries.workVoltage = "24";
    result.panelWP = 182.649L;
    result.unitAH = 71.4286L;
    const ConfigurationDemand d = DemandOfResult(result);
    EXPECT_DOUBLE_EQ(d.systemVoltage, 24);
    EXPECT_DOUBLE_EQ(d.requiredW, 182.6);
    EXPECT_DOUBLE_EQ(d.requiredAH, 71.4);
    result.entries.workVoltage = "abc";
    EXPECT_THROW(DemandOfResult(result), AppError);
}

struct RefusalCase {
    const char* name;
    ModuleModel module;
    const char* messagePart;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ModuleRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ModuleRefusals, NameTheValue) {
    try {
        CheckModule(GetParam().module);
        FAIL() << "accepted";
    } catch (const AppError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().messagePart), std::string::npos)
            << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleRefusals,
    ::testing::Values(
        RefusalCase{"EmptyModel", {" ", 100, 18, 21.6, 5.56, 6, 1}, "型号不能为空"},
        RefusalCase{"ZeroPower", {"m", 0, 18, 21.6, 5.56, 6, 1}, "峰值功率必须大于 0"},
        RefusalCase{"NegativeVmp", {"m", 100, -1, 21.6, 5.56, 6, 1}, "峰值电压"},
        RefusalCase{
            "VocEqualsVmp", {"m", 100, 18, 18, 5.56, 6, 1}, "开路电压 18 V 必须大于峰值电压 18 V"},
        RefusalCase{"IscBelowImp",
                    {"m", 100, 18, 21.6, 5.56, 5.5, 1},
                    "短路电流 5.5 A 不能小于峰值电流 5.56 A"},
        RefusalCase{"ZeroCurrent", {"m", 100, 18, 21.6, 0, 6, 1}, "峰值电流"},
        RefusalCase{"NegativePrice", {"m", 100, 18, 21.6, 5.56, 6, -1}, "单价"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EquipmentChecks, BatteriesAndControllers) {
    EXPECT_NO_THROW(CheckBattery({"b", 12, 100, 600}));
    EXPECT_THROW(CheckBattery({"b", 0, 100, 600}), AppError);
    EXPECT_THROW(CheckBattery({"b", 12, -5, 600}), AppError);
    EXPECT_NO_THROW(CheckController(kPwm30));
    EXPECT_NO_THROW(CheckController(kMppt40));
    EXPECT_THROW(CheckController({"c", "PWN", "12/24", 30, 50, 1}), AppError);
    EXPECT_THROW(CheckController({"c", "PWM", "12/x", 30, 50, 1}), AppError);
    EXPECT_THROW(CheckController({"c", "PWM", "12/24", 0, 50, 1}), AppError);
    EXPECT_THROW(CheckController({"c", "MPPT", "12/24", 30, 0, 1}), AppError);
    EXPECT_EQ(ParseSystemVoltages("12/24/48V"), (std::vector<double>{12, 24, 48}));
    EXPECT_EQ(ParseSystemVoltages(" 12 / 24 "), (std::vector<double>{12, 24}));
    EXPECT_THROW(ParseSystemVoltages(""), AppError);
    EXPECT_THROW(ParseSystemVoltages("12//24"), AppError);
}

TEST(EquipmentCsv, OneRowPerModelQuotedWhereNeeded) {
    EquipmentLibrary library{
        {{"100W", 100, 18.0, 21.6, 5.555, 6.0, 230.5}}, {{"铅酸, 12V", 12, 100, 600}}, {kMppt40}};
    EXPECT_EQ(EquipmentLibraryCsv(library),
              "组件,100W,100,18,21.6,5.555,6,230.5\n"
              "蓄电池,\"铅酸, 12V\",12,100,600\n"
              "控制器,MPPT40,MPPT,12/24/48,40,150,650\n");
}

}  // namespace
