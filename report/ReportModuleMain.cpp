// The exported function of the report module (solvane-report.so); see report/ReportModule.h.
#include <exception>
#include <type_traits>

#include "report/OffscreenReport.h"
#include "report/ReportModule.h"

extern "C" __attribute__((visibility("default"))) bool SolvaneWriteSizingReport(
    const SizingResult& result, const ReportSite& site, const std::string& path,
    const SystemConfiguration* configuration, std::string* error) {
    try {
        WriteSizingReportOffscreen(result, site, path, configuration);
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
    } catch (...) {
        *error = "未知错误";
    }
    return false;
}

// The module's function has the type its loader calls it by.
static_assert(std::is_same_v<decltype(&SolvaneWriteSizingReport), WriteReportFunction>);
