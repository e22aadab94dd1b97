#pragma once

#include <QByteArray>
#include <string>

#include "sizing/SizingCalculation.h"

class QPdfWriter;
struct SystemConfiguration;

// Where the sized system stands, as the report names it: the city picked on the panel (with
// its province and coordinates as the panel shows them), or a coefficient entered by hand.
struct ReportSite {
    bool customCoefficient = false;
    std::string province;
    std::string city;
    std::string longitude;
    std::string latitude;
};

// The sizing report of one calculation as a PDF document: A4, one or two pages, Chinese text
// set in the CJK font and embedded, so that it reads the same on any machine and its text can
// be searched and copied. It shows what the calculation found (entries, results, design month,
// recharge check, monthly values) and computes nothing itself; a complete system configuration
// adds its section with the bill of materials. Needs a running QGuiApplication.
QByteArray RenderSizingReport(const SizingResult& result, const ReportSite& site,
                              const SystemConfiguration* configuration = nullptr);

// The report's page: A4 with its margins, its resolution and the document's title.
void SetUpReportPage(QPdfWriter& writer);

// Renders the report and writes it to path, replacing the file as a whole: a failure leaves no
// half-written report. Fails with an AppError naming the path.
void WriteSizingReport(const SizingResult& result, const ReportSite& site, const std::string& path,
                       const SystemConfiguration* configuration = nullptr);
