#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The entries of the quick calculation panel as the sizing calculation reads them: the spin
// editors' numeric values (an empty or non-numeric editor counts as 0) and the other
// controls' texts, converted only at the moment the calculation needs them.
struct SizingEntries {
    double loadPower = 0;     // P, W: numeric value of edWP
    double workTime = 0;      // T, hours: numeric value of edWorkTime
    double sunRateValue = 0;  // S: numeric value of the chosen coefficient editor (zero test)
    std::string sunRateText;  // S: text of that editor (the arithmetic's coefficient)
    std::string workVoltage;  // V, volts: text of cbWorkV
    std::string rainDays;     // R: text of cbRainDays
    std::string vDeep;        // D, percent: text of edVDeep
    std::string chDays;       // C: text of cbChDays
    std::string radiance;     // G, kW/m2: text of edRadiance
};

// Receives the three result texts, in the order they are computed.
class SizingSink {
public:
    virtual ~SizingSink() = default;
    virtual void WriteTotalAH(const std::string& text) = 0;  // daily load consumption, AH
    virtual void WritePanelWP(const std::string& text) = 0;  // required panel power, W
    virtual void WriteUnitAH(const std::string& text) = 0;   // required battery capacity, AH
};

// Runs the sizing calculation. A zero coefficient is refused with the message
// "日照系数不能为0。" and false, before any result is written. Otherwise the results are
// computed in extended precision and handed to the sink one by one; a ConversionError or
// MathError part-way leaves the results handed over so far in place. True after all three.
bool CalculateSizing(const SizingEntries& entries, SizingSink& sink, char decimalSeparator);

// The battery recharge days proposed for 1 to 18 consecutive rainy days (element n-1 is the
// proposal for n rainy days). They follow no closed rule.
inline constexpr std::array<std::int32_t, 18> ChDaysByRainDays = {1, 2, 2, 3, 4, 4,  5,  6,  6,
                                                                  7, 7, 8, 9, 9, 10, 11, 11, 12};

// The proposal for a rainy-days text: fails with a ConversionError for a text that is no
// integer; answers nothing outside 1 to 18, where the recharge days are left unchanged.
std::optional<std::int32_t> ProposeChDays(const std::string& rainDaysText);

// The four formula texts the panel shows, top to bottom.
inline constexpr std::array<const char*, 4> FormulaTexts = {
    "每日总耗电瓦时 = 总负载功率 * 平均每天工作时间",
    "每日负载耗电量 = 每日总耗电瓦时 / 工作电压",
    "需求电池板功率 = 100 * 每日总耗电瓦时 * 持续连阴天数 / 放电深度 / 蓄电池需充电天数 / "
    "日照系数 / 平均辐射量",
    "需求蓄电池容量 = 100 * 每日总耗电瓦时 * (持续连阴天数 + 1) / 放电深度 / 工作电压",
};

// The panel power text (watts, as shown) in kilowatts with 3 decimals, as the price-workbook
// export writes it: 91.4 -> "0.091", 91.5 -> "0.092".
std::string KilowattText(const std::string& panelWPText, char decimalSeparator);

// The numeric value a spin editor holds for a text: its number, or 0 when the text is empty
// or no number. A number beyond the range of a double ("1e400") and an infinity or NaN word
// are no value at all: they fail with a ConversionError naming the text.
double SpinValue(const std::string& text, char decimalSeparator);

// A text converted to a 64-bit double; a number beyond its range fails with the ConversionError
// of a text that is no number.
double TextToDouble(const std::string& text, char decimalSeparator);
