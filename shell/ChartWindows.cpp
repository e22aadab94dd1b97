#include "shell/ChartWindows.h"

#include <cstring>
#include <vector>

#include "app/AppError.h"
#include "app/ProgramModule.h"

namespace {

constexpr const char* kChartModule = "solvane-charts";

std::vector<ChartWindowClass>& Registered() {
    static std::vector<ChartWindowClass> classes;
    return classes;
}

const ChartWindowClass* Registered(const char* className) {
    for (const ChartWindowClass& c : Registered())
        if (std::strcmp(c.metaObject->className(), className) == 0) return &c;
    return nullptr;
}

}  // namespace

bool RegisterChartWindow(const ChartWindowClass& windowClass) {
    Registered().push_back(windowClass);
    return true;
}

const ChartWindowClass& FindChartWindow(const char* className) {
    if (const ChartWindowClass* c = Registered(className)) return *c;
    // Loading the module runs its windows' registrations.
    ProgramModule::Load(kChartModule);
    if (const ChartWindowClass* c = Registered(className)) return *c;
    throw AppError(std::string("图表模块中没有窗口类“") + className + "”。");
}
