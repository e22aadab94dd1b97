#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "app/AppError.h"
#include "sizing/SystemConfiguration.h"

struct SizingResult;

// The models named on solvane-size's command line (--module, --battery, --controller).
struct EquipmentPicks {
    std::optional<std::string> module;
    std::optional<std::string> battery;
    std::optional<std::string> controller;
    bool Any() const { return module || battery || controller; }
};

// A model named on the command line that the library does not hold.
class UnknownModelError : public AppError {
public:
    using AppError::AppError;
};

// Fails with an UnknownModelError when a picked model is not in the library.
void CheckPicks(const EquipmentLibrary& library, const EquipmentPicks& picks);

// The configuration of the picked models for a result. A model the library does not hold
// fails with an UnknownModelError naming its kind and model.
SystemConfiguration ConfigureFromLibrary(const EquipmentLibrary& library,
                                         const EquipmentPicks& picks, const SizingResult& result);

// The configuration's lines, what could not be configured, the bill of materials and the
// over-sizing, as solvane-size prints them after the results.
void PrintConfiguration(const SystemConfiguration& configuration, std::ostream& out);

// Writes the bill of materials as CSV to path (replaced as a whole).
void WriteBomCsv(const SystemConfiguration& configuration, const std::string& path);
