#include "report/OffscreenReport.h"

#include <QApplication>
#include <memory>

void WriteSizingReportOffscreen(const SizingResult& result, const ReportSite& site,
                                const std::string& path) {
    std::unique_ptr<QApplication> application;
    if (!QApplication::instance()) {
        // The command line's -platform wins over QT_QPA_PLATFORM: no display is ever opened.
        static int argc = 3;
        static char name[] = "solvane-size";
        static char option[] = "-platform";
        static char platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    WriteSizingReport(result, site, path);
}
