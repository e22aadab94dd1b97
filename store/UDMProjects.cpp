#include "store/UDMProjects.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "app/DateTime.h"
#include "app/UCommon.h"
#include "platform/TemplateExport.h"
#include "store/Schemas.h"

TDMProjects* DMProjects = nullptr;

namespace {

bool Editing(const DataTable& table) {
    return table.State() == DataTableState::Edit || table.State() == DataTableState::Insert;
}

// Whether closing or reloading the table would lose something: posted changes, a row being
// entered, or a row being edited with a value set.
bool HoldsUnsaved(const DataTable& table) {
    return table.HasPendingChanges() || table.State() == DataTableState::Insert ||
           (table.State() == DataTableState::Edit && table.Modified());
}

// Display updates of a table stay suspended for the life of the object, whatever happens.
class ControlsSuspended {
public:
    explicit ControlsSuspended(DataTable& table) : m_table(table) { m_table.DisableControls(); }
    ~ControlsSuspended() { m_table.EnableControls(); }
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

private:
    DataTable& m_table;
};

struct ExportCell {
    std::int32_t row;
    std::int32_t column;
    const char* field;
};

// The project's site parameters on the template's first worksheet, written in this order.
constexpr ExportCell kExportCells[] = {
    {2, 3, "protitle"},   // C2
    {2, 10, "address"},   // J2
    {4, 3, "latitude"},   // C4
    {4, 11, "raindays"},  // K4
    {4, 15, "suntime"},   // O4
    {6, 11, "vdeep"},     // K6
    {8, 15, "worktime"},  // O8
};

// A field's text for a cell. A float gets its shortest text that reads back as the same number.
std::string CellText(const Field& field) {
    if (field.IsNull()) return {};
    const FieldType type = field.Def().type;
    if (type == FieldType::Float || type == FieldType::Currency) {
        char buf[64];
        const auto result = std::to_chars(buf, buf + sizeof buf, field.AsFloat());
        return std::string(buf, result.ptr);
    }
    return field.AsString();
}

}  // namespace

TDMProjects::TDMProjects(const ConnectionManager& connections, std::string executableFolder)
    : TDMBillMasterDetailBase(connections, "projectsm", "projectsd"),
      m_executableFolder(std::move(executableFolder)) {
    AddProjectsSchema(Schema);
    dtMaster.SetFields(ProjectsMasterTableFields());
}

void TDMProjects::SearchProjects(const std::string& filter) {
    dtMaster.Close();
    dtMaster.SetFilter("");
    dtMaster.SetFilter(filter);
    dtMaster.Open();
}

void TDMProjects::LoadLines() {
    if (CurrentProGUID.empty()) return;
    dtDetail.Close();
    dtDetail.SetFilter("");
    // The key goes in as a quoted literal: no key text can change the statement.
    dtDetail.SetFilter("proGUID=" + QuoteSqlText(CurrentProGUID));
    dtDetail.Open();
}

void TDMProjects::NewProject() {
    if (dtMaster.State() == DataTableState::Edit) {
        dtMaster.Post();
    } else if (dtMaster.State() == DataTableState::Insert) {
        // A new project without a title is still being entered: no second one yet.
        if (dtMaster.FieldByName("protitle").AsString().empty()) return;
        dtMaster.Post();
    }
    dtMaster.Append();
    dtMaster.FieldByName("pGUID").SetAsString(NewGuidKey());
    dtMaster.FieldByName("createdate").SetAsDateTime(Today());
    dtMaster.FieldByName("editdate").SetAsDateTime(Today());
    dtMaster.FieldByName("startdate").SetAsDateTime(Today());
    dtMaster.FieldByName("state").SetAsInteger(1);
    CurrentProGUID = dtMaster.FieldByName("pGUID").AsString();
    LoadLines();
}

void TDMProjects::AddLine() {
    if (Editing(dtDetail)) dtDetail.Post();
    if (CurrentProGUID.empty()) return;
    dtDetail.Append();
    dtDetail.FieldByName("pGUID").SetAsString(NewGuidKey());
    dtDetail.FieldByName("proGUID").SetAsString(CurrentProGUID);
}

void TDMProjects::DeleteLine() {
    if (!dtDetail.Active()) return;
    switch (dtDetail.State()) {
        case DataTableState::Insert:
            dtDetail.Cancel();
            return;
        case DataTableState::Edit:
            dtDetail.Cancel();
            dtDetail.Delete();
            return;
        default:
            if (!dtDetail.IsEmpty()) dtDetail.Delete();
    }
}

void TDMProjects::SaveProject() {
    ControlsSuspended suspended(dtMaster);
    if (Editing(dtDetail)) dtDetail.Post();
    if (Editing(dtMaster)) dtMaster.Post();
    // Lines first: they stay written even when the project write then fails.
    if (dtDetail.Active() && dtDetail.HasPendingChanges()) dtDetail.ApplyUpdates();
    if (dtMaster.HasPendingChanges()) dtMaster.ApplyUpdates();
}

void TDMProjects::CancelProject() {
    if (Editing(dtDetail)) dtDetail.Cancel();
    if (dtMaster.State() == DataTableState::Edit) {
        dtMaster.Cancel();
        return;
    }
    if (dtMaster.State() == DataTableState::Insert) {
        dtMaster.Cancel();
        CurrentProGUID =
            dtMaster.IsEmpty() ? std::string() : dtMaster.FieldByName("pGUID").AsString();
        if (CurrentProGUID.empty() && dtDetail.Active()) {
            // The lines shown belonged to the project just cancelled: reload them from the
            // database so that none of them is saved later without its project.
            dtDetail.Close();
            dtDetail.Open();
        }
        LoadLines();
    }
}

void TDMProjects::DeleteProject() {
    ControlsSuspended suspended(dtMaster);
    if (dtDetail.Active() && !dtDetail.IsEmpty()) {
        dtDetail.First();
        while (!dtDetail.Eof()) dtDetail.Delete();
    }
    switch (dtMaster.State()) {
        case DataTableState::Insert:
            dtMaster.Cancel();
            break;
        case DataTableState::Edit:
            dtMaster.Cancel();
            dtMaster.Delete();
            break;
        case DataTableState::Browse:
            if (!dtMaster.IsEmpty()) dtMaster.Delete();
            break;
        case DataTableState::Inactive:
            break;
    }
    // The project first, then its lines.
    if (dtMaster.HasPendingChanges()) dtMaster.ApplyUpdates();
    if (dtDetail.Active() && dtDetail.HasPendingChanges()) dtDetail.ApplyUpdates();
    if (dtMaster.Active() && !dtMaster.IsEmpty()) {
        CurrentProGUID = dtMaster.FieldByName("pGUID").AsString();
        LoadLines();
    } else {
        // No project is left to add lines to; keeping the deleted key would let new lines be
        // saved under a project that no longer exists.
        CurrentProGUID.clear();
    }
}

void TDMProjects::ExportProject() {
    if (dtMaster.IsEmpty()) return;
    // Each text is read from the current row when its cell's turn comes, posted or not.
    std::vector<TemplateCell> cells;
    for (const auto& cell : kExportCells)
        cells.push_back({cell.row, cell.column, [this, field = cell.field] {
                             return CellText(dtMaster.FieldByName(field));
                         }});
    ExportToTemplate(ExportTemplatePath(), cells);
}

bool TDMProjects::HasUnsavedProjectChanges() const { return HoldsUnsaved(dtMaster); }

bool TDMProjects::HasUnsavedLineChanges() const {
    return dtDetail.Active() && HoldsUnsaved(dtDetail);
}

std::string TDMProjects::ExportTemplatePath() const {
    return m_executableFolder + kProjectTemplate;
}
