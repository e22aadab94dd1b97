#include "platform/Automation.h"

#include <algorithm>
#include <cctype>

#include "app/AppError.h"
#include "platform/SpreadsheetAutomation.h"

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The programs this system can drive: the spreadsheet program, through its OOXML stand-in.
std::shared_ptr<AutomationObject> CreateKnownObject(const std::string& progId) {
    if (EqualsNoCase(progId, "Excel.Application")) return CreateSpreadsheetApplication();
    throw AppError("无效的类字符串：" + progId);
}

AutomationFactory& InstalledFactory() {
    static AutomationFactory factory;
    return factory;
}

}  // namespace

std::shared_ptr<AutomationObject> CreateAutomationObject(const std::string& progId) {
    const AutomationFactory& factory = InstalledFactory();
    auto object = factory ? factory(progId) : CreateKnownObject(progId);
    if (!object) throw AppError("无效的类字符串：" + progId);
    return object;
}

AutomationFactory SetAutomationFactory(AutomationFactory factory) {
    AutomationFactory previous = std::move(InstalledFactory());
    InstalledFactory() = std::move(factory);
    return previous;
}
