#include <benchmark/benchmark.h>

#include <string>

#include "sizing/NumberText.h"
#include "sizing/SizingCalculation.h"

namespace {

class NullSink : public SizingSink {
public:
    void WriteTotalAH(const std::string& text) override { benchmark::DoNotOptimize(text); }
    void WritePanelWP(const std::string& text) override { benchmark::DoNotOptimize(text); }
    void WriteUnitAH(const std::string& text) override { benchmark::DoNotOptimize(text); }
};

void BM_FormatFixed(benchmark::State& state) {
    long double value = 91.45L;
    for (auto _ : state) benchmark::DoNotOptimize(FormatFixed(value, 1, '.'));
}
BENCHMARK(BM_FormatFixed);

// One press of the calculate button with the panel's defaults.
void BM_CalculateSizing(benchmark::State& state) {
    SizingEntries entries{30, 8, 5, "5", "24", "4", "70", "3", "1"};
    NullSink sink;
    for (auto _ : state) benchmark::DoNotOptimize(CalculateSizing(entries, sink, '.'));
}
BENCHMARK(BM_CalculateSizing);

}  // namespace
