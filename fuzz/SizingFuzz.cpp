// The sizing calculation over any entries: each input line is one entry, in the order of
// SizingEntries (load, hours, coefficient text, voltage, rainy days, depth, recharge days,
// radiation); the spin values are read from their texts as the panel does. Each result text
// handed to the sink must be a number text; an error may only be a conversion, a calculation
// or an entry error.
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

    static RecordingMessages messages;
    messages.shown.clear();
    SetMessageBoxService(&messages);
    CheckingSink sink;
    try {
        const bool done = CalculateSizing(entries, sink, separator);
        if (done != messages.shown.empty()) FuzzFailure("refusal without its message");
    } catch (const ConversionError&) {
    } catch (const MathError&) {
    } catch (const EntryError&) {  // a negative entry, refused before any result
    }
    try {
        ProposeChDays(fields[4]);
    } catch (const ConversionError&) {
    }
    SetMessageBoxService(nullptr);
    return 0;
}
