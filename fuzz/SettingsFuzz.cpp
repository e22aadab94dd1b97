// The settings reader over any bytes, and the settings' values through the conversions and the
// web host check start-up applies to them.
#include <cstdint>
#include <string>

#include "app/AppError.h"
#include "app/IniFile.h"
#include "app/TextConversion.h"
#include "app/WebHost.h"
#include "fuzz/FuzzSupport.h"

namespace {

const char* const kKeys[][2] = {
    {"Web", "Host"},        {"Local", "Path"},      {"Smtp", "ServerPort"},
    {"Other", "IsLogShow"}, {"Other", "IsLogFile"}, {"Sap", "Lang"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const IniFile ini = IniFile::Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& [section, key] : kKeys) {
        const std::string value = ini.ReadString(section, key, "");
        if (value.size() > IniFile::kMaxValueBytes) FuzzFailure("value longer than the limit");
        try {
            StrToBool(value);
        } catch (const ConversionError&) {
        }
        try {
            StrToInt(value);
        } catch (const ConversionError&) {
        }
        if (IsWebHost(value)) {
            // A host that passes can only hold what a request address may carry as its host.
            for (const char c : value)
                if (c == '/' || c == '@' || c == '?' || c == '#' || c == ' ' ||
                    static_cast<unsigned char>(c) < 0x21)
                    FuzzFailure("web host passed with '" + std::string(1, c) + "'");
        } else {
            BadWebHostMessage(value, "www.solvane.cn");
        }
    }
    return 0;
}
