#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <string>

#include "report/SizingReport.h"

namespace {

// Qt's painter and fonts need an application object; one for the whole run, offscreen.
void NeedApplication() {
    static int argc = 3;
    static char name[] = "solvane-bench", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QGuiApplication application(argc, argv);
}

class NullSink : public SizingSink {
public:
    void WriteTotalAH(const std::string&) override {}
    void WritePanelWP(const std::string&) override {}
    void WriteUnitAH(const std::string&) override {}
};

// The panel's defaults for 北京市 (its monthly values and latitude as delivered), method two.
SizingResult BeijingResult() {
    SizingEntries entries;
    entries.loadPower = 30;
    entries.workTime = 8;
    entries.sunRateValue = 3.86;
    entries.sunRateText = "3.86";
    entries.workVoltage = "24";
    entries.rainDays = "4";
    entries.vDeep = "70";
    entries.chDays = "3";
    entries.radiance = "1";
    entries.method = SizingMethod::Two;
    entries.standardCoefficient = true;
    entries.cityMonths = {{2.22, 2.93, 3.99, 5.02, 5.72, 5.51, 4.75, 4.57, 4.15, 3.18, 2.32, 1.95}};
    entries.latitude = 39.905;
    entries.city = "北京市";
    NullSink sink;
    return *RunSizing(entries, sink, '.');
}

// Floor: an empty one-page PDF from the same writer with the same page set-up.
void BM_EmptyReportPage(benchmark::State& state) {
    NeedApplication();
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            SetUpReportPage(writer);
            QPainter painter(&writer);
        }
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_EmptyReportPage)->Unit(benchmark::kMillisecond);

// The whole report of a city (two pages with the monthly table and chart), in memory; the
// calculation runs once before.
void BM_SizingReport(benchmark::State& state) {
    NeedApplication();
    const SizingResult result = BeijingResult();
    const ReportSite site{false, "北京市", "北京市", "116.4053", "39.9050"};
    for (auto _ : state) benchmark::DoNotOptimize(RenderSizingReport(result, site).size());
}
BENCHMARK(BM_SizingReport)->Unit(benchmark::kMillisecond);

}  // namespace
