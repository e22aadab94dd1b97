#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sizing/Equipment.h"

struct SizingResult;

// What a configuration is built for: the system voltage and the required panel power and
// battery capacity of a sizing result, as the results show them (one decimal).
struct ConfigurationDemand {
    double systemVoltage = 0;  // V
    double requiredW = 0;      // W
    double requiredAH = 0;     // AH
};

// The demand of a calculation's result, whatever method produced it. An AppError when its
// working voltage is no positive number.
ConfigurationDemand DemandOfResult(const SizingResult& result);

// One line of the bill of materials.
struct BomLine {
    std::string name;  // "光伏组件", "蓄电池", "控制器"
    std::string model;
    int quantity = 0;
    double unitPrice = 0;  // yuan
    double amount = 0;     // quantity x unit price, yuan
};

struct ModuleArray {
    int inSeries = 0;  // Ns
    int strings = 0;   // Np
    int Count() const { return inSeries * strings; }
    double power = 0;  // Ns x Np x Wp, W
};

struct BatteryBank {
    int inSeries = 0;    // Bs
    int inParallel = 0;  // Bp
    int Count() const { return inSeries * inParallel; }
    double capacity = 0;  // Bp x unit AH
    double kwh = 0;       // V x bank AH / 1000
};

struct ControllerSet {
    double requiredCurrent = 0;  // A
    int count = 0;
};

// A configuration: every rule as a line of text with its numbers, what could not be
// configured, and the bill of materials of the parts that could.
struct SystemConfiguration {
    ConfigurationDemand demand;
    std::vector<std::string> lines;     // the rules, each checkable by hand
    std::vector<std::string> problems;  // why a part has no configuration
    std::optional<ModuleArray> array;
    std::optional<BatteryBank> bank;
    std::optional<ControllerSet> controllers;
    std::vector<BomLine> bom;
    double total = 0;  // yuan
    // Array power against the required power, percent above it; none without an array.
    std::optional<double> overSizing;
    std::string overSizingLine;

    // All three parts configured and nothing refused.
    bool Complete() const { return array && bank && controllers && problems.empty(); }
};

// Builds the configuration of the picked models for the demand. A part whose model is not
// picked is left out; an MPPT controller limits the string by its maximum input voltage, so
// the modules need it to be known. A refusal (no string fits, a battery unit or controller
// that does not fit the system voltage) is a problem line, never an exception.
SystemConfiguration ConfigureSystem(const ConfigurationDemand& demand, const ModuleModel* module,
                                    const BatteryModel* battery, const ControllerModel* controller);

// The bill of materials as CSV: UTF-8, '.' decimals, the header 名称,型号,数量,单价,金额, one row
// per item, then the total ("合计" with the amount in the last column).
std::string BillOfMaterialsCsv(const SystemConfiguration& configuration);

// A money amount with two decimals ("1,234.50" is never written: "1234.50").
std::string MoneyText(double yuan);
