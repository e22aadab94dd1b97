#include "report/ReportModule.h"

#include "app/AppError.h"
#include "app/ProgramModule.h"

void WriteSizingReportThroughModule(const SizingResult& result, const ReportSite& site,
                                    const std::string& path,
                                    const SystemConfiguration* configuration) {
    const auto write = ProgramModule::Load(kReportModule).Get<WriteReportFunction>(kWriteReportFunction);
    std::string error;
    // No exception crosses the module's border: its text comes back and is thrown here.
    if (!write(result, site, path, configuration, &error)) throw AppError(error);
}
