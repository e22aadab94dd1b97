#pragma once

#include <memory>
#include <string>

#include "app/MessageBox.h"
#include "shell/UFrmBillMasterDetailBase.h"

class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class TDMProjects;

// The projects screen: the engineering projects of an entry-date range on the list page, and
// the current project's record with its equipment lines on the detail page. It owns its project
// data module (DMProjects while the screen is open) and calls one module operation per command.
// Before a command reloads a table that holds unsaved changes it asks whether to save them.
class TFrmProjects : public TFrmBillMasterDetailBase {
    Q_OBJECT

public:
    explicit TFrmProjects(QWidget* owner = nullptr);
    ~TFrmProjects() override;

    // Makes the module, binds the controls, sets the date range and runs the search.
    void FormCreate() override;
    // Posts what is being edited and asks whether to save unsaved changes; false when the user
    // cancels.
    bool FormCloseQuery() override;

    // Detail page: the current project's record.
    QLineEdit* dedProno;
    QLineEdit* dteProTitle;
    QLineEdit* cxDBTextEdit3;
    QDateEdit* cxDBDateEdit1;
    QDateEdit* cxDBDateEdit2;
    QDateEdit* cxDBDateEdit3;
    QLineEdit* cxDBTextEdit1;
    QLineEdit* cxDBTextEdit4;
    QLineEdit* cxDBTextEdit5;
    QLineEdit* cxDBTextEdit6;
    QLineEdit* cxDBTextEdit7;
    QLineEdit* cxDBTextEdit8;
    // The units table, the list of the lines' unit column.
    DataSource* dsUnit;
    // Under the lines grid: their count, total power and daily energy, following every edit.
    QLabel* lblLoadTotal;
    // "按工程计算": sizes the current project's load in the quick calculation panel.
    QAction* actCalcProject;

    // Commands.
    void menuSearchClick();
    void newreportClick();
    void dxBarButton1Click();
    void AtnchildAddExecute();
    void AtnchildDelExecute();
    void SaveReportClick();
    void CancleClick();
    void deletereportClick();
    void AtnexportExecute();
    void cxGridDBTableView1DblClick();
    void cxGridDBTableView1FocusedRecordChanged();
    void actCalcProjectExecute();

protected:
    // The window goes: the module is freed with its tables closed.
    void FormClose(QCloseEvent* event) override;

private:
    // While a command runs that has settled what happens to unsaved changes (asked, or drops
    // them by design), the focus change of the project grid reloads lines without asking.
    class ReloadSettled;

    void BuildDetailEditors();
    void BuildLoadTotalRow();
    void AddEditor(QGridLayout* layout, int row, int column, const char* labelName,
                   const QString& caption, QWidget* editor);
    void BindControls();
    void ReleaseModule();
    // The totals line and whether "按工程计算" can run, after any change of the lines or of the
    // current project.
    void RefreshLoadTotal();
    // A cell being edited in the lines grid takes its typed value.
    void PostLineEditor();

    // The question before unsaved changes are dropped: "数据已经被修改，确定是否保存？".
    static MsgResult AskToSave();
    // Asks when unsaved is true: Yes saves the project and its lines. Answers whether the
    // command may go on (false: the user cancelled), and sets discard when the user chose No.
    bool SaveOrDiscard(bool unsaved, bool* discard = nullptr);

    // The project grid's focus moved to target while the lines of the loaded project hold unsaved
    // changes: the focus goes back to the loaded project at once, and the question is asked once
    // the grid has finished moving.
    void KeepLoadedProject(const std::string& target);
    void AskBeforeLoading(const std::string& target);
    // The row of dtMaster holding a project, -1 when it holds none with that key.
    int RowOfProject(const std::string& key) const;
    // Shows the table's current project as the focused row of the grid.
    void ShowCurrentProjectInGrid();

    std::unique_ptr<TDMProjects> m_module;
    int m_reloadSettled = 0;
};
