#pragma once

#include <string>

#include "report/SizingReport.h"

// Writes the sizing report from a program without windows (the command line): Qt's painter and
// fonts need an application object, so one is made for the time of the writing on the
// offscreen platform, which needs no display.
void WriteSizingReportOffscreen(const SizingResult& result, const ReportSite& site,
                                const std::string& path,
                                const SystemConfiguration* configuration = nullptr);
