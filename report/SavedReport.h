#pragma once

#include <string>

#include "report/SizingReport.h"

// Writes the sizing report as a new PDF under the user's documents folder ("计算书 <date
// time>.pdf", never over an existing file) and shows it with the desktop's viewer; where the
// desktop cannot show it, tells the user where it was saved. Answers the file's path.
std::string SaveAndShowSizingReport(const SizingResult& result, const ReportSite& site,
                                    const SystemConfiguration* configuration = nullptr);
