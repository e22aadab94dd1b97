// The sizing calculation over any entries: each input line is one entry, in the order of
// SizingEntries (load, hours, coefficient text, voltage, rainy days, depth, recharge days,
// radiation, separator, method, latitude, tilt); the spin values are read from their texts as the
// panel does. Each result text handed to the sink must be a number text and never negative;
// an error may only be a conversion, a calculation or a refused entry's error. With a latitude
// the site has 北京's monthly values, and every month on the array must be a sunshine of 0 or
// more.
#include <array>
#include <cstdint>
#include <string>

#include "app/AppError.h"
#include "fuzz/FuzzSupport.h"
#include "sizing/SizingCalculation.h"

namespace {

class CheckingSink : public SizingSink {
public:
    void WriteTotalAH(const std::string& text) override { Check(text); }
    void WritePanelWP(const std::string& text) override { Check(text); }
    void WriteUnitAH(const std::string& text) override { Check(text); }

private:
    static void Check(const std::string& text) {
        if (text.empty() || text.size() > 40) FuzzFailure("result text '" + text + "'");
        if (text[0] == '-') FuzzFailure("negative result '" + text + "'");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzFields fields(data, size);
    const char separator = fields[8] == "," ? ',' : '.';
    SizingEntries entries;
    try {
        entries.loadPower = SpinValue(fields[0], separator);
        entries.workTime = SpinValue(fields[1], separator);
        entries.sunRateValue = SpinValue(fields[2], separator);
    } catch (const ConversionError&) {
        return 0;  // the panel refuses such an entry before it calculates
    }
    entries.sunRateText = fields[2];
    entries.workVoltage = fields[3];
    entries.rainDays = fields[4];
    entries.vDeep = fields[5];
    entries.chDays = fields[6];
    entries.radiance = fields[7];
    entries.method = fields[9] == "2" ? SizingMethod::Two : SizingMethod::One;
    if (!fields[10].empty()) {
        entries.standardCoefficient = true;
        entries.cityMonths = std::array<double, 12>{2.22, 2.93, 3.99, 5.02, 5.72, 5.51,
                                                    4.75, 4.57, 4.15, 3.18, 2.32, 1.95};
        try {
            entries.latitude = SpinValue(fields[10], '.');
        } catch (const ConversionError&) {
            return 0;
        }
        entries.tilt = fields[11].empty() ? kBestTiltText : fields[11];
    }

    static RecordingMessages messages;
    messages.shown.clear();
    SetMessageBoxService(&messages);
    CheckingSink sink;
    try {
        const auto result = RunSizing(entries, sink, separator);
        if (result.has_value() != messages.shown.empty())
            FuzzFailure("refusal without its message");
        if (result)
            for (const double month : result->design.months)
                if (!(month >= 0)) FuzzFailure("a month on the array without sunshine");
    } catch (const ConversionError&) {
    } catch (const MathError&) {
    } catch (const EntryError&) {
    }
    try {
        ProposeChDays(fields[4]);
    } catch (const ConversionError&) {
    }
    SetMessageBoxService(nullptr);
    return 0;
}
