#pragma once

#include <QByteArray>

class QPdfWriter;
#include <array>
#include <string>

#include "sizing/SizingCalculation.h"

// Where the sized system stands, as the report names it: the city picked on the panel (with
// its province and coordinates as the panel shows them), or a coefficient entered by hand.
struct ReportSite {
    bool customCoefficient = false;
    std::string province;
    std::string city;
    std::string longitude;
    std::string latitude;
};

// What one report is made of: the entries and the site the calculation ran with and the result
// texts it wrote. The report computes nothing itself.
struct SizingReportInput {
    SizingEntries entries;
    ReportSite site;
    std::array<std::string, 3> results;  // daily load AH, panel W, battery AH, as shown
};

// The sizing report as a PDF document: A4, one or two pages, Chinese text set in the CJK font
// and embedded, so that it reads the same on any machine and its text can be searched and
// copied. Needs a running QApplication (the chart is drawn by Qt Charts).
QByteArray RenderSizingReport(const SizingReportInput& input);

// The report's page: A4 with its margins, its resolution and the document's title.
void SetUpReportPage(QPdfWriter& writer);

// Renders the report and writes it to path, replacing the file as a whole: a failure leaves no
// half-written report. Fails with an AppError naming the path.
void WriteSizingReport(const SizingReportInput& input, const std::string& path);
