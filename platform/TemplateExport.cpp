#include "platform/TemplateExport.h"

#include <memory>

#include "app/AppError.h"
#include "platform/Automation.h"
#include "platform/BusyCursor.h"

namespace {

std::shared_ptr<AutomationObject> ObjectOf(const AutoValue& value, const std::string& member) {
    if (value.kind != AutoValue::Kind::Object || !value.object) {
        throw AppError("类型不匹配：" + member);
    }
    return value.object;
}

// The references the export holds and the cursor it changed, given back on every path.
class ExportReferences {
public:
    ExportReferences() = default;
    ExportReferences(const ExportReferences&) = delete;
    ExportReferences& operator=(const ExportReferences&) = delete;

    ~ExportReferences() {
        m_worksheet.reset();
        // The cursor comes back before the application goes: releasing it may tell the user
        // where the workbook was saved.
        if (m_busy) {
            try {
                AppBusyCursor().Restore();
            } catch (...) {
            }
        }
        m_application.reset();
    }

    void SetBusy() {
        AppBusyCursor().SetBusy();
        m_busy = true;
    }

    std::shared_ptr<AutomationObject> m_application;
    std::shared_ptr<AutomationObject> m_worksheet;

private:
    bool m_busy = false;
};

}  // namespace

void ExportToTemplate(const std::string& templatePath, const std::vector<TemplateCell>& cells) {
    ExportReferences refs;
    refs.m_application = CreateAutomationObject("Excel.Application");
    refs.SetBusy();
    AutomationObject& application = *refs.m_application;
    application.Set("Visible", true);

    std::vector<AutoValue> openArguments{templatePath, AutoValue::Omitted(), true};
    openArguments.insert(openArguments.end(), 10, AutoValue::Omitted());
    openArguments.push_back(std::int32_t{0});
    ObjectOf(application.Get("Workbooks"), "Workbooks")->Call("Open", openArguments);

    refs.m_worksheet = ObjectOf(application.Get("WorkSheets", {std::int32_t{1}}), "WorkSheets");
    refs.m_worksheet->Call("Activate");
    for (const TemplateCell& cell : cells) {
        const std::string text = cell.text();
        ObjectOf(refs.m_worksheet->Get("Cells", {cell.row, cell.column}), "Cells")
            ->Set("Value", text);
    }
}
