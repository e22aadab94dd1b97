#include "sizing/Equipment.h"

#include <cmath>
#include <cstdlib>

#include "app/AppError.h"
#include "sizing/CitySites.h"  // CsvField
#include "sizing/NumberText.h"

namespace {

template <class T>
const T* FindByModel(const std::vector<T>& rows, const std::string& model) {
    for (const T& row : rows)
        if (row.model == model) return &row;
    return nullptr;
}

// Finite and above zero: a NaN or an infinity from a hand-edited database is out of range too.
bool Positive(double value) { return std::isfinite(value) && value > 0; }

void RequirePositive(const std::string& model, double value, const char* what) {
    if (!Positive(value))
        throw AppError("型号“" + model + "”的" + what + "必须大于 0，现为 " + PlainNumber(value) +
                       "。");
}

void RequireModelName(const std::string& model, const char* kind) {
    if (model.find_first_not_of(" \t") == std::string::npos)
        throw AppError(std::string(kind) + "的型号不能为空。");
}

void RequirePrice(const std::string& model, double price) {
    if (!std::isfinite(price) || price < 0)
        throw AppError("型号“" + model + "”的单价不能为负数，现为 " + PlainNumber(price) + "。");
}

std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += CsvField(fields[i]);
    }
    return line + "\n";
}

}  // namespace

const ModuleModel* EquipmentLibrary::FindModule(const std::string& model) const {
    return FindByModel(modules, model);
}

const BatteryModel* EquipmentLibrary::FindBattery(const std::string& model) const {
    return FindByModel(batteries, model);
}

const ControllerModel* EquipmentLibrary::FindController(const std::string& model) const {
    return FindByModel(controllers, model);
}

std::vector<double> ParseSystemVoltages(const std::string& text) {
    std::vector<double> voltages;
    std::string rest = text;
    // "V" after the last figure is the unit, not a part.
    while (!rest.empty() && (rest.back() == 'V' || rest.back() == 'v' || rest.back() == ' '))
        rest.pop_back();
    size_t start = 0;
    for (;;) {
        const size_t slash = rest.find('/', start);
        std::string part = rest.substr(start, slash - start);
        while (!part.empty() && part.front() == ' ') part.erase(part.begin());
        while (!part.empty() && (part.back() == ' ' || part.back() == 'V' || part.back() == 'v'))
            part.pop_back();
        char* end = nullptr;
        const double value = part.empty() ? 0 : std::strtod(part.c_str(), &end);
        if (part.empty() || end != part.c_str() + part.size() || !Positive(value))
            throw AppError("系统电压“" + text + "”应为以“/”分隔的正数，例如“12/24”。");
        voltages.push_back(value);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return voltages;
}

void CheckModule(const ModuleModel& m) {
    RequireModelName(m.model, "组件");
    RequirePositive(m.model, m.wp, "峰值功率");
    RequirePositive(m.model, m.vmp, "峰值电压");
    RequirePositive(m.model, m.voc, "开路电压");
    RequirePositive(m.model, m.imp, "峰值电流");
    RequirePositive(m.model, m.isc, "短路电流");
    if (m.voc <= m.vmp)
        throw AppError("型号“" + m.model + "”的开路电压 " + PlainNumber(m.voc) +
                       " V 必须大于峰值电压 " + PlainNumber(m.vmp) + " V。");
    if (m.isc < m.imp)
        throw AppError("型号“" + m.model + "”的短路电流 " + PlainNumber(m.isc) +
                       " A 不能小于峰值电流 " + PlainNumber(m.imp) + " A。");
    RequirePrice(m.model, m.price);
}

void CheckBattery(const BatteryModel& b) {
    RequireModelName(b.model, "蓄电池");
    RequirePositive(b.model, b.voltage, "额定电压");
    RequirePositive(b.model, b.capacity, "容量");
    RequirePrice(b.model, b.price);
}

void CheckController(const ControllerModel& c) {
    RequireModelName(c.model, "控制器");
    if (c.type != kControllerPwm && c.type != kControllerMppt)
        throw AppError("型号“" + c.model + "”的类型应为 PWM 或 MPPT，现为“" + c.type + "”。");
    try {
        ParseSystemVoltages(c.systemVoltages);
    } catch (const AppError& e) {
        throw AppError("型号“" + c.model + "”：" + e.what());
    }
    RequirePositive(c.model, c.ratedCurrent, "额定电流");
    if (c.IsMppt())
        RequirePositive(c.model, c.maxInputVoltage, "最大输入电压");
    else if (!std::isfinite(c.maxInputVoltage) || c.maxInputVoltage < 0)
        throw AppError("型号“" + c.model + "”的最大输入电压不能为负数。");
    RequirePrice(c.model, c.price);
}

std::string EquipmentLibraryCsv(const EquipmentLibrary& library) {
    // As many decimals as a data sheet gives, so that a listed row reads back unchanged.
    const auto n = [](double value) { return PlainNumber(value, 6); };
    std::string csv;
    for (const ModuleModel& m : library.modules)
        csv += Join({"组件", m.model, n(m.wp), n(m.vmp), n(m.voc), n(m.imp), n(m.isc), n(m.price)});
    for (const BatteryModel& b : library.batteries)
        csv += Join({"蓄电池", b.model, n(b.voltage), n(b.capacity), n(b.price)});
    for (const ControllerModel& c : library.controllers)
        csv += Join({"控制器", c.model, c.type, c.systemVoltages, n(c.ratedCurrent),
                     n(c.maxInputVoltage), n(c.price)});
    return csv;
}

std::string PlainNumber(double value, int decimals) {
    std::string text = FormatFixed(value, decimals, '.');
    if (text.find('.') == std::string::npos || text.find('E') != std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}
