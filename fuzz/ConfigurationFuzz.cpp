// The system configuration over any library row and any demand: each input line is one value,
// in this order: system voltage, required W, required AH; the module's Wp, Vmp, Voc, Imp, Isc,
// price; the battery's voltage, AH, price; the controller's type, system voltages, rated A,
// maximum input V, price. Rows go through the checks saving applies; a row that passes must
// configure without a crash, with every count from 1 and a bill that adds up.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/AppError.h"
#include "fuzz/FuzzSupport.h"
#include "sizing/Equipment.h"
#include "sizing/SystemConfiguration.h"

namespace {

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

template <class T, class Check>
const T* Checked(const T& row, Check check) {
    try {
        check(row);
    } catch (const AppError&) {
        return nullptr;
    }
    return &row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzFields f(data, size);
    const ConfigurationDemand demand{Number(f[0]), Number(f[1]), Number(f[2])};
    const ModuleModel module{"m",          Number(f[3]), Number(f[4]), Number(f[5]),
                             Number(f[6]), Number(f[7]), Number(f[8])};
    const BatteryModel battery{"b", Number(f[9]), Number(f[10]), Number(f[11])};
    const ControllerModel controller{"c",           f[12],         f[13],
                                     Number(f[14]), Number(f[15]), Number(f[16])};
    try {
        ParseSystemVoltages(f[13]);
    } catch (const AppError&) {
    }
    const SystemConfiguration c =
        ConfigureSystem(demand, Checked(module, CheckModule), Checked(battery, CheckBattery),
                        Checked(controller, CheckController));
    double total = 0;
    for (const BomLine& line : c.bom) {
        if (line.quantity < 1) FuzzFailure("a count below 1");
        total += line.amount;
    }
    if (c.array && (c.array->inSeries < 1 || c.array->strings < 1)) FuzzFailure("an empty array");
    if (c.bank && (c.bank->inSeries < 1 || c.bank->inParallel < 1)) FuzzFailure("an empty bank");
    if (!(std::isnan(total) && std::isnan(c.total)) && total != c.total)
        FuzzFailure("a total that does not add up");
    (void)BillOfMaterialsCsv(c);
    return 0;
}
