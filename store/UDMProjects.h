#pragma once

#include <string>

#include "store/UDMBillMasterDetailBase.h"

// The engineering projects ("projectsm" in dtMaster) and the equipment lines of one project at a
// time ("projectsd" in dtDetail, always the lines of CurrentProGUID). Every operation of the
// projects screen that touches them lives here; none asks the user anything, and changes stay
// pending in the two tables until SaveProject or DeleteProject applies them.
class TDMProjects : public TDMBillMasterDetailBase {
public:
    // executableFolder, with its trailing '/', is where the export finds data/export1.xltx.
    TDMProjects(const ConnectionManager& connections, std::string executableFolder);

    // Reloads dtMaster with the projects matching the where text; its unsaved changes are
    // dropped, dtDetail is left alone.
    void SearchProjects(const std::string& filter);
    // Reloads dtDetail with the lines of CurrentProGUID (nothing when it is empty); its unsaved
    // changes are dropped.
    void LoadLines();
    // Posts the project being edited (refuses while a new project has no title), appends a new
    // project, makes it current and loads its (empty) line list.
    void NewProject();
    // Posts the line being entered and appends a new line of CurrentProGUID.
    void AddLine();
    // Drops the line being entered, or deletes the current line.
    void DeleteLine();
    // Posts both tables and applies them: the lines first, then the projects.
    void SaveProject();
    // Drops the row being entered or edited; a dropped new project makes the remaining current
    // project's lines show.
    void CancelProject();
    // Deletes the loaded lines and the current project and applies: the project first.
    void DeleteProject();
    // Writes the current project's site parameters into the export template in the spreadsheet
    // program (nothing is started when dtMaster holds no project).
    void ExportProject();

    // Whether a reload would lose anything the user changed: posted changes waiting to be applied,
    // or a row being entered (insert state) or edited with a value set (edit state, modified),
    // which the close question would post. Lines count only while dtDetail is open.
    bool HasUnsavedProjectChanges() const;  // dtMaster: dropped by SearchProjects
    bool HasUnsavedLineChanges() const;     // dtDetail: dropped by LoadLines and NewProject
    bool HasUnsavedChanges() const { return HasUnsavedProjectChanges() || HasUnsavedLineChanges(); }

    // The export template: executable folder + "data/export1.xltx".
    std::string ExportTemplatePath() const;

    // pGUID of the project whose lines dtDetail holds; empty until one is chosen or created.
    std::string CurrentProGUID;

private:
    std::string m_executableFolder;
};

// The projects screen's module while that screen is open; set and cleared by the screen.
extern TDMProjects* DMProjects;
