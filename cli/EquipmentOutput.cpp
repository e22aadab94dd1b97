#include "cli/EquipmentOutput.h"

#include <ostream>

#include "platform/ZipPackage.h"

namespace {

template <class T>
const T* Require(const T* row, const std::optional<std::string>& model, const char* kind) {
    if (model && !row)
        throw UnknownModelError(std::string("设备库中没有") + kind + "型号“" + *model + "”。");
    return row;
}

struct PickedRows {
    const ModuleModel* module;
    const BatteryModel* battery;
    const ControllerModel* controller;
};

PickedRows ConfigureFromLibraryRows(const EquipmentLibrary& library, const EquipmentPicks& picks) {
    return {
        Require(picks.module ? library.FindModule(*picks.module) : nullptr, picks.module, "组件"),
        Require(picks.battery ? library.FindBattery(*picks.battery) : nullptr, picks.battery,
                "蓄电池"),
        Require(picks.controller ? library.FindController(*picks.controller) : nullptr,
                picks.controller, "控制器")};
}

}  // namespace

void CheckPicks(const EquipmentLibrary& library, const EquipmentPicks& picks) {
    (void)ConfigureFromLibraryRows(library, picks);
}

SystemConfiguration ConfigureFromLibrary(const EquipmentLibrary& library,
                                         const EquipmentPicks& picks, const SizingResult& result) {
    const PickedRows rows = ConfigureFromLibraryRows(library, picks);
    return ConfigureSystem(DemandOfResult(result), rows.module, rows.battery, rows.controller);
}

void PrintConfiguration(const SystemConfiguration& c, std::ostream& out) {
    out << "系统配置：\n";
    for (const std::string& line : c.lines) out << "  " << line << '\n';
    for (const std::string& problem : c.problems) out << "  无法配置：" << problem << '\n';
    if (c.bom.empty()) return;
    out << "配置清单：\n";
    out << "  名称\t型号\t数量\t单价\t金额\n";
    for (const BomLine& line : c.bom)
        out << "  " << line.name << '\t' << line.model << '\t' << line.quantity << '\t'
            << MoneyText(line.unitPrice) << '\t' << MoneyText(line.amount) << '\n';
    out << "  合计\t\t\t\t" << MoneyText(c.total) << '\n';
    if (!c.overSizingLine.empty()) out << c.overSizingLine << '\n';
}

void WriteBomCsv(const SystemConfiguration& c, const std::string& path) {
    ReplaceFileAtomically(path, BillOfMaterialsCsv(c));
}
