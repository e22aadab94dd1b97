#include "sizing/SystemConfiguration.h"

#include <algorithm>
#include <cmath>

#include "app/AppError.h"
#include "sizing/CitySites.h"  // CsvField
#include "sizing/NumberText.h"
#include "sizing/SizingCalculation.h"

namespace {

// Design margins of the rules: the string's voltage at peak power over the system voltage,
// the cold-morning rise of the open-circuit voltage, the controller's current reserve.
constexpr double kStringMargin = 1.25;
constexpr double kColdVoc = 1.15;
constexpr double kCurrentMargin = 1.25;
// Quotients within this of a whole number count as whole: 200 W / 100 W is 2, not 2.0000001.
constexpr double kWhole = 1e-9;

// No small system needs more of one part; beyond it the entries or the data sheet are wrong.
constexpr double kMaxCount = 10000;

// A count beyond kMaxCount: the part gets a problem line instead of a configuration.
struct TooMany {};

int CheckedCount(double count) {
    if (!(count <= kMaxCount)) throw TooMany{};  // NaN too
    return std::max(1, static_cast<int>(count));
}

// The smallest whole count n with n >= numerator / denominator, at least 1.
int CountFor(double numerator, double denominator) {
    const double quotient = numerator / denominator;
    return CheckedCount(std::ceil(quotient - kWhole * std::max(1.0, quotient)));
}

bool AtLeast(double left, double right) { return left >= right - kWhole * std::max(1.0, right); }

std::string N(double value, int decimals = 2) { return PlainNumber(value, decimals); }
// Voltages and currents of the lines show one decimal, as a data sheet does.
std::string V1(double value) { return FormatFixed(value, 1, '.'); }
std::string I(int value) { return std::to_string(value); }

double ShownValue(long double value) { return std::stod(FormatFixed(value, 1, '.')); }

void ConfigureModules(SystemConfiguration& c, const ModuleModel& m,
                      const ControllerModel* controller) {
    const double v = c.demand.systemVoltage;
    const int ns = CountFor(kStringMargin * v, m.vmp);
    c.lines.push_back("组件串联 " + I(ns) + " 块：" + I(ns) + " × " + V1(m.vmp) + " V ≥ 1.25 × " +
                      N(v) + " V");
    if (controller && controller->IsMppt()) {
        const double coldVoc = ns * m.voc * kColdVoc;
        if (coldVoc > controller->maxInputVoltage + kWhole) {
            c.problems.push_back("没有合适的组串：串联 " + I(ns) + " 块时 " + I(ns) + " × " +
                                 V1(m.voc) + " V × 1.15 = " + V1(coldVoc) +
                                 " V，超过控制器最大输入电压 " + N(controller->maxInputVoltage) +
                                 " V");
            return;
        }
        c.lines.push_back("开路电压：" + I(ns) + " × " + V1(m.voc) + " V × 1.15 = " + V1(coldVoc) +
                          " V ≤ " + N(controller->maxInputVoltage) + " V（控制器最大输入电压）");
    }
    const int np = CountFor(c.demand.requiredW, ns * m.wp);
    c.lines.push_back("组件并联 " + I(np) + " 串：" + N(c.demand.requiredW, 1) + " W ÷ (" + I(ns) +
                      " × " + N(m.wp) + " W)，向上取整为 " + I(np));
    ModuleArray array{ns, np, ns * np * m.wp};
    c.lines.push_back("方阵：" + I(ns) + " × " + I(np) + " = " + I(array.Count()) + " 块，" +
                      N(array.power) + " W");
    c.array = array;
    c.bom.push_back({"光伏组件", m.model, array.Count(), m.price, array.Count() * m.price});

    if (c.demand.requiredW > 0) {
        c.overSizing = (array.power / c.demand.requiredW - 1) * 100;
        c.overSizingLine = "超配：方阵 " + N(array.power) + " W ÷ 需求 " +
                           N(c.demand.requiredW, 1) +
                           " W = " + FormatFixed(array.power / c.demand.requiredW * 100, 1, '.') +
                           "%，超出 " + FormatFixed(*c.overSizing, 1, '.') + "%";
    }
}

void ConfigureBattery(SystemConfiguration& c, const BatteryModel& b) {
    const double v = c.demand.systemVoltage;
    const double quotient = v / b.voltage;
    const double whole = std::round(quotient);
    if (whole < 1 || std::fabs(quotient - whole) > kWhole * std::max(1.0, quotient)) {
        c.problems.push_back("蓄电池“" + b.model + "”的额定电压 " + N(b.voltage) +
                             " V 与系统电压 " + N(v) + " V 不匹配：" + N(v) + " V ÷ " +
                             N(b.voltage) + " V 不是整数");
        return;
    }
    const int bs = CheckedCount(whole);
    c.lines.push_back("蓄电池串联 " + I(bs) + " 只：" + N(v) + " V ÷ " + N(b.voltage) +
                      " V = " + I(bs));
    const int bp = CountFor(c.demand.requiredAH, b.capacity);
    c.lines.push_back("蓄电池并联 " + I(bp) + " 组：" + N(c.demand.requiredAH, 1) + " AH ÷ " +
                      N(b.capacity) + " AH，向上取整为 " + I(bp));
    BatteryBank bank{bs, bp, bp * b.capacity, v * bp * b.capacity / 1000};
    c.lines.push_back("蓄电池组：" + I(bs) + " × " + I(bp) + " = " + I(bank.Count()) + " 只，" +
                      N(bank.capacity) + " AH，" + N(bank.kwh) + " kWh");
    c.bank = bank;
    c.bom.push_back({"蓄电池", b.model, bank.Count(), b.price, bank.Count() * b.price});
}

bool ServesVoltage(const ControllerModel& controller, double v) {
    for (double served : ParseSystemVoltages(controller.systemVoltages))
        if (std::fabs(served - v) <= kWhole * std::max(1.0, v)) return true;
    return false;
}

void ConfigureController(SystemConfiguration& c, const ControllerModel& k,
                         const ModuleModel* module) {
    const double v = c.demand.systemVoltage;
    if (!ServesVoltage(k, v)) {
        c.problems.push_back("控制器“" + k.model + "”的系统电压为 " + k.systemVoltages +
                             " V，不含系统电压 " + N(v) + " V");
        return;
    }
    if (!c.array) {
        if (module) return;  // the modules' problem says why
        c.problems.push_back("请先选择组件，控制器的电流由方阵决定");
        return;
    }
    ControllerSet set;
    if (k.IsMppt()) {
        set.requiredCurrent = kCurrentMargin * c.array->power / v;
        c.lines.push_back("控制器电流（MPPT）：1.25 × " + N(c.array->power) + " W ÷ " + N(v) +
                          " V = " + V1(set.requiredCurrent) + " A");
    } else {
        set.requiredCurrent = kCurrentMargin * c.array->strings * module->isc;
        c.lines.push_back("控制器电流（PWM）：1.25 × " + I(c.array->strings) + " × " +
                          V1(module->isc) + " A = " + V1(set.requiredCurrent) + " A");
    }
    set.count = CountFor(set.requiredCurrent, k.ratedCurrent);
    c.lines.push_back("控制器 " + I(set.count) + " 台：" + V1(set.requiredCurrent) + " A ÷ " +
                      N(k.ratedCurrent) + " A，向上取整为 " + I(set.count));
    c.controllers = set;
    c.bom.push_back({"控制器", k.model, set.count, k.price, set.count * k.price});
}

}  // namespace

ConfigurationDemand DemandOfResult(const SizingResult& result) {
    ConfigurationDemand demand;
    const std::string& voltage = result.entries.workVoltage;
    try {
        demand.systemVoltage = TextToDouble(voltage, '.');
    } catch (const AppError&) {
        demand.systemVoltage = 0;
    }
    if (!(demand.systemVoltage > 0) || !std::isfinite(demand.systemVoltage))
        throw AppError("工作电压“" + voltage + "”不是正数，无法配置系统。");
    demand.requiredW = ShownValue(result.panelWP);
    demand.requiredAH = ShownValue(result.unitAH);
    return demand;
}

SystemConfiguration ConfigureSystem(const ConfigurationDemand& demand, const ModuleModel* module,
                                    const BatteryModel* battery,
                                    const ControllerModel* controller) {
    SystemConfiguration c;
    c.demand = demand;
    if (!(demand.systemVoltage > 0) || !(demand.requiredW > 0) || !(demand.requiredAH > 0)) {
        c.problems.push_back("计算结果不完整（系统电压、需求功率和需求容量都须大于 0），无法配置");
        return c;
    }
    const auto part = [&c](const char* name, const auto& configure) {
        try {
            configure();
        } catch (const TooMany&) {
            c.problems.push_back(std::string(name) + "所需数量超过 " + N(kMaxCount) +
                                 "，请检查设备参数和计算结果");
        }
    };
    if (module) part("组件", [&] { ConfigureModules(c, *module, controller); });
    if (battery) part("蓄电池", [&] { ConfigureBattery(c, *battery); });
    if (controller) part("控制器", [&] { ConfigureController(c, *controller, module); });
    for (const BomLine& line : c.bom) c.total += line.amount;
    return c;
}

std::string BillOfMaterialsCsv(const SystemConfiguration& c) {
    std::string csv = "名称,型号,数量,单价,金额\n";
    for (const BomLine& line : c.bom)
        csv += CsvField(line.name) + "," + CsvField(line.model) + "," +
               std::to_string(line.quantity) + "," + MoneyText(line.unitPrice) + "," +
               MoneyText(line.amount) + "\n";
    csv += "合计,,,," + MoneyText(c.total) + "\n";
    return csv;
}

std::string MoneyText(double yuan) { return FormatFixed(yuan, 2, '.'); }
