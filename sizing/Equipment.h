#pragma once

#include <string>
#include <vector>

// The equipment library: modules, battery units and charge controllers that a configuration
// is built from. Plain values, as the database holds them.

struct ModuleModel {
    std::string model;
    double wp = 0;     // peak power, W
    double vmp = 0;    // voltage at peak power, V
    double voc = 0;    // open-circuit voltage, V
    double imp = 0;    // current at peak power, A
    double isc = 0;    // short-circuit current, A
    double price = 0;  // yuan per module
};

struct BatteryModel {
    std::string model;
    double voltage = 0;   // rated voltage of one unit, V
    double capacity = 0;  // AH
    double price = 0;     // yuan per unit
};

inline constexpr const char* kControllerPwm = "PWM";
inline constexpr const char* kControllerMppt = "MPPT";

struct ControllerModel {
    std::string model;
    std::string type;            // "PWM" or "MPPT"
    std::string systemVoltages;  // the voltages it serves, "12/24"
    double ratedCurrent = 0;     // A
    double maxInputVoltage = 0;  // V; the array's open-circuit limit of an MPPT controller
    double price = 0;            // yuan per controller

    bool IsMppt() const { return type == kControllerMppt; }
};

struct EquipmentLibrary {
    std::vector<ModuleModel> modules;
    std::vector<BatteryModel> batteries;
    std::vector<ControllerModel> controllers;

    // The row of that model; none when the library has no such model.
    const ModuleModel* FindModule(const std::string& model) const;
    const BatteryModel* FindBattery(const std::string& model) const;
    const ControllerModel* FindController(const std::string& model) const;
};

// The voltages of a controller's text ("12/24", "12/24/48V", "48"): every number in it; an
// AppError naming the text when it holds none or a part that is no positive number.
std::vector<double> ParseSystemVoltages(const std::string& text);

// The checks of a library row before it is written: an AppError with the user's message
// naming the model when a value is out of range (an empty model; zero or negative power,
// voltage, current or capacity; Voc not above Vmp; Isc below Imp; a negative price; a
// controller type other than PWM or MPPT; an MPPT controller without a maximum input voltage).
void CheckModule(const ModuleModel& module);
void CheckBattery(const BatteryModel& battery);
void CheckController(const ControllerModel& controller);

// The library as CSV, one row per model: kind ("组件", "蓄电池", "控制器"), model, then that
// kind's values in the order of the structures above; '.' decimals. No header: the rows of
// the three kinds differ in width.
std::string EquipmentLibraryCsv(const EquipmentLibrary& library);

// A number as the configuration and the CSV show it: up to `decimals` decimals, trailing
// zeros dropped ("18", "18.5", "0.12"), '.' as separator, ties away from zero.
std::string PlainNumber(double value, int decimals = 2);
