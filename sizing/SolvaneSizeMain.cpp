// solvane-size: the quick panel's sizing calculation on the command line.

#include <array>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "app/AppError.h"
#include "app/ExecutablePath.h"
#include "app/MessageBox.h"
#include "app/TextConversion.h"
#include "report/OffscreenReport.h"
#include "sizing/Extended.h"
#include "sizing/SizingCalculation.h"
#include "store/Sqlite.h"

namespace {

enum ExitCode {
    kSuccess = 0,
    kRefused = 1,           // the sunshine coefficient is 0 or missing
    kCalculationError = 2,  // a conversion or arithmetic error
    kUsageError = 3,        // unknown option, missing value
    kCityError = 4,         // unknown city, database missing or unreadable, anything else
};

constexpr char kSeparator = '.';

const char* const kHelp =
    "Usage: solvane-size [options]\n"
    "Sizes a stand-alone PV system like the quick calculation panel.\n"
    "\n"
    "  --load W           total load power in watts (default 30)\n"
    "  --hours H          average daily working time in hours (default 8)\n"
    "  --voltage V        battery working voltage, an integer (default 24)\n"
    "  --rain-days R      consecutive rainy days, an integer (default 4)\n"
    "  --recharge-days C  days the battery needs to recharge (default: proposed from the\n"
    "                     rainy days; 3, the panel's first proposal, outside 1 to 18)\n"
    "  --depth D          discharge depth in percent, an integer (default 70)\n"
    "  --radiation G      average radiation in kW/m2 (default 1)\n"
    "  --sun S            sunshine coefficient entered by hand\n"
    "  --city NAME        sunshine coefficient of a city of the suntime table\n"
    "  --database PATH    database for --city (default data/tmpData.db beside the program;\n"
    "                     meant for testing)\n"
    "  --report FILE      also write the sizing report, a PDF, to FILE (replaced if it exists)\n"
    "  --help             this text\n"
    "\n"
    "Numbers use '.' as decimal separator; --option=value works as well.\n"
    "Without --sun or --city the coefficient is missing and the calculation is refused.\n"
    "\n"
    "Exit status: 0 results printed; 1 coefficient 0 or missing; 2 conversion or arithmetic\n"
    "error (results computed before it are printed); 3 bad command line; 4 city lookup or\n"
    "other failure.\n";

struct UsageError : AppError {
    using AppError::AppError;
};
struct CityError : AppError {
    using AppError::AppError;
};

struct Options {
    std::string load = "30";
    std::string hours = "8";
    std::string voltage = "24";
    std::string rainDays = "4";
    std::optional<std::string> chDays;
    std::string depth = "70";
    std::string radiation = "1";
    std::optional<std::string> sun;
    std::optional<std::string> city;
    std::optional<std::string> database;
    std::optional<std::string> report;
    bool help = false;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    struct Target {
        const char* name;
        std::string* text;
        std::optional<std::string>* optional;
    };
    const Target targets[] = {
        {"--load", &options.load, nullptr},
        {"--hours", &options.hours, nullptr},
        {"--voltage", &options.voltage, nullptr},
        {"--rain-days", &options.rainDays, nullptr},
        {"--recharge-days", nullptr, &options.chDays},
        {"--depth", &options.depth, nullptr},
        {"--radiation", &options.radiation, nullptr},
        {"--sun", nullptr, &options.sun},
        {"--city", nullptr, &options.city},
        {"--database", nullptr, &options.database},
        {"--report", nullptr, &options.report},
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        std::optional<std::string> value;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        const Target* target = nullptr;
        for (const Target& t : targets)
            if (arg == t.name) target = &t;
        if (!target) throw UsageError("unknown option '" + arg + "'");
        if (!value) {
            if (i + 1 >= argc) throw UsageError("option '" + arg + "' needs a value");
            value = argv[++i];
        }
        if (target->text)
            *target->text = *value;
        else
            *target->optional = *value;
    }
    if (options.sun && options.city) throw UsageError("give either --sun or --city, not both");
    return options;
}

// A spin editor's value typed on the command line: a number, strictly.
double StrictSpinValue(const std::string& text) {
    const long double value = StrToFloat(text, kSeparator);
    try {
        return ToDouble(value);
    } catch (const MathError&) {
        throw ConversionError("'" + text + "' is not a valid floating point value");
    }
}

// The coefficient text of a city, as the city pick copies it into the panel.
std::string CitySunRate(const std::string& databasePath, const std::string& city) {
    const auto connection = SqliteConnection::Open(databasePath);
    // A municipality is a province and a city of one name: the node with a coefficient wins.
    SqliteStatement query(*connection,
                          "SELECT avgtime FROM suntime WHERE city = ?1 "
                          "ORDER BY coalesce(avgtime, '') = '', location_id");
    query.BindText(1, city);
    if (!query.Step()) throw CityError("unknown city '" + city + "'");
    return query.ColumnIsNull(0) ? std::string() : std::string(query.ColumnText(0));
}

// The site around a city as the report names it: the same node as CitySunRate, its province
// (the parent node) and its coordinates.
ReportSite CitySite(const std::string& databasePath, const std::string& city) {
    const auto connection = SqliteConnection::Open(databasePath);
    SqliteStatement query(*connection,
                          "SELECT p.city, l.longitude, l.latitude FROM suntime s "
                          "LEFT JOIN suntime p ON p.location_id = s.parent_id "
                          "LEFT JOIN locations l ON l.location_id = s.location_id "
                          "WHERE s.city = ?1 ORDER BY coalesce(s.avgtime, '') = '', s.location_id");
    query.BindText(1, city);
    ReportSite site;
    site.city = city;
    if (!query.Step()) return site;
    const auto text = [&query](int column) {
        return query.ColumnIsNull(column) ? std::string() : std::string(query.ColumnText(column));
    };
    site.province = text(0);
    site.longitude = text(1);
    site.latitude = text(2);
    return site;
}

// Shows the program's messages on the standard error stream.
class ConsoleMessages : public MessageBoxService {
public:
    MsgResult Show(const MessageRequest& request) override {
        std::cout.flush();
        std::cerr << request.text << '\n';
        return DefaultAnswer(request);
    }
};

// Prints each result as soon as it is computed, labelled as on the panel.
class ConsoleSink : public SizingSink {
public:
    void WriteTotalAH(const std::string& text) override {
        Print("每日负载耗电量：", text, "AH", 0);
    }
    void WritePanelWP(const std::string& text) override { Print("需求电池板功率：", text, "W", 1); }
    void WriteUnitAH(const std::string& text) override { Print("需求蓄电池容量：", text, "AH", 2); }

    // The texts printed, for the report.
    const std::array<std::string, 3>& Texts() const { return m_texts; }

private:
    void Print(const char* label, const std::string& text, const char* unit, std::size_t index) {
        m_texts[index] = text;
        std::cout << label << text << ' ' << unit << std::endl;
    }

    std::array<std::string, 3> m_texts;
};

std::string DatabasePath(const Options& options) {
    return options.database ? *options.database : ExecutableFolder() + "data/tmpData.db";
}

SizingEntries BuildEntries(const Options& options) {
    SizingEntries entries;
    entries.loadPower = StrictSpinValue(options.load);
    entries.workTime = StrictSpinValue(options.hours);
    if (options.sun) {
        entries.sunRateText = *options.sun;
    } else if (options.city) {
        try {
            entries.sunRateText = CitySunRate(DatabasePath(options), *options.city);
        } catch (const DatabaseError& error) {
            throw CityError(error.what());
        }
    }
    // Like the panel's spin editor: an empty or non-numeric coefficient counts as 0.
    entries.sunRateValue = SpinValue(entries.sunRateText, kSeparator);
    entries.workVoltage = options.voltage;
    entries.rainDays = options.rainDays;
    entries.vDeep = options.depth;
    entries.radiance = options.radiation;
    if (options.chDays) {
        entries.chDays = *options.chDays;
    } else {
        // The panel keeps its recharge days where nothing is proposed; at first that is 3.
        entries.chDays = "3";
        try {
            if (const auto proposal = ProposeChDays(options.rainDays))
                entries.chDays = std::to_string(*proposal);
        } catch (const ConversionError&) {
            // The calculation reports the rainy days' conversion error itself.
        }
    }
    return entries;
}

int Run(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    if (options.help) {
        std::cout << kHelp;
        return kSuccess;
    }
    const SizingEntries entries = BuildEntries(options);
    ConsoleSink sink;
    if (!CalculateSizing(entries, sink, kSeparator)) return kRefused;
    if (options.report) {
        ReportSite site;
        site.customCoefficient = !options.city;
        if (options.city) site = CitySite(DatabasePath(options), *options.city);
        WriteSizingReportOffscreen({entries, site, sink.Texts()}, *options.report);
    }
    return kSuccess;
}

int Fail(int code, const char* text) {
    std::cout.flush();
    std::cerr << "solvane-size: " << text << '\n';
    if (code == kUsageError) std::cerr << "Try 'solvane-size --help'.\n";
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    static ConsoleMessages messages;
    SetMessageBoxService(&messages);
    try {
        return Run(argc, argv);
    } catch (const UsageError& error) {
        return Fail(kUsageError, error.what());
    } catch (const CityError& error) {
        return Fail(kCityError, error.what());
    } catch (const ConversionError& error) {
        return Fail(kCalculationError, error.what());
    } catch (const MathError& error) {
        return Fail(kCalculationError, error.what());
    } catch (const std::exception& error) {
        return Fail(kCityError, error.what());
    }
}
