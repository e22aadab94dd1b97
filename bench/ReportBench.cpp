#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include "report/SizingReport.h"

namespace {

// Qt's painter and charts need an application object; one for the whole run, offscreen.
void NeedApplication() {
    static int argc = 3;
    static char name[] = "solvane-bench", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QApplication application(argc, argv);
}

SizingReportInput BeijingReport() {
    SizingReportInput input;
    input.entries = {30, 8, 3.86, "3.86", "24", "4", "70", "3", "1"};
    input.site = {false, "北京市", "北京市", "116.4053", "39.9050"};
    input.results = {"10.0", "118.4", "71.4"};
    return input;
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

// The whole report of a city, in memory.
void BM_SizingReport(benchmark::State& state) {
    NeedApplication();
    const SizingReportInput input = BeijingReport();
    for (auto _ : state) benchmark::DoNotOptimize(RenderSizingReport(input).size());
}
BENCHMARK(BM_SizingReport)->Unit(benchmark::kMillisecond);

}  // namespace
