#include "report/OffscreenReport.h"

#include <QGuiApplication>
#include <memory>

void WriteSizingReportOffscreen(const SizingResult& result, const ReportSite& site,
                                const std::string& path,
                                const SystemConfiguration* configuration) {
    std::unique_ptr<QGuiApplication> application;
    if (!QGuiApplication::instance()) {
        // The command line's -platform wins over QT_QPA_PLATFORM: no display is ever opened.
        static int argc = 3;
        static char name[] = "solvane-size";
        static char option[] = "-platform";
        static char platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    WriteSizingReport(result, site, path, configuration);
}
