#pragma once

#include <string>

#include "report/ReportSite.h"
#include "sizing/SizingCalculation.h"

// The sizing report as a module of its own (solvane-report.so), for the command line: it
// brings Qt, which only a run with --report should load. See app/ProgramModule.h.
inline constexpr const char* kReportModule = "solvane-report";
inline constexpr const char* kWriteReportFunction = "SolvaneWriteSizingReport";

struct SystemConfiguration;

// Writes the report of a result (with the system configuration, where there is one) to path
// offscreen; false with the error's text in *error.
using WriteReportFunction = bool (*)(const SizingResult& result, const ReportSite& site,
                                     const std::string& path,
                                     const SystemConfiguration* configuration, std::string* error);

// Loads the module and writes the report through it; fails with an AppError.
void WriteSizingReportThroughModule(const SizingResult& result, const ReportSite& site,
                                    const std::string& path,
                                    const SystemConfiguration* configuration = nullptr);
