#pragma once

#include <QMainWindow>

#include "shell/ChildFormManager.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QToolBar;
class ClickLabel;
class HelpWindow;

// The main window: a maximised frame whose multiple-document area hosts the screens as child
// windows, with the menu bar, the tool bar and the status bar. Every screen but the two modal
// dialogs is opened through ShowChildForm. Whenever the main window becomes the active window it
// asks for the quick calculation panel.
class TFrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    template <class T>
    T* ShowChildForm() {
        return m_childForms.ShowChildForm<T>();
    }
    ChildFormManager& ChildForms() { return m_childForms; }
    QMdiArea* MdiArea() const { return m_mdiArea; }
    // The guide's window, once "帮助" has opened it.
    HelpWindow* Help() const { return m_help; }

    void FormActivate();
    void FormClose();
    void actPVcomputeExecute();
    void actHelpExecute();
    void actAboutExecute();
    void actExitExecute();
    void menuSysContralClick();
    void menuViewLogClick();
    void menuSetupClick();
    void menuCurrPairChartClick();
    void menuProjectClick();
    void menuUnitClick();
    void menuEquipmentClick();
    void menuSuntimeClick();
    void menuLocationClick();
    void menuControlPanelClick();
    void dxStatusBar1Panels4Click();

    QAction* actPVcompute;
    QAction* actHelp;
    QAction* actAbout;
    QAction* actExit;

    QMenu* subMenuSystem;
    QAction* menuSysContral;
    QAction* menuViewLog;
    QAction* menuSetup;
    QAction* menuControlPanel;
    QAction* dxBarButton1;
    QMenu* subMenuFunction;
    QAction* menuCurrPairChart;
    QAction* menuProject;
    QAction* menuUnit;
    QAction* menuEquipment;  // the equipment library, after the units
    QAction* menuSuntime;
    QAction* menuLocation;
    QMenu* subMenuHelp;
    QAction* dxBarButton2;
    QAction* dxBarButton3;
    QToolBar* ToolBar;

    QStatusBar* StatusBar;
    QLabel* StatusBarPanels[4];
    ClickLabel* StatusBarLink;  // panel 4

protected:
    bool event(QEvent* event) override;
    // Every child window may refuse; then FormClose, and the application ends.
    void closeEvent(QCloseEvent* event) override;
    // Asks whether to save units left pending; false when the user cancels or the save fails.
    bool UnitsSavedOrDiscarded();
    // The same for the equipment library.
    bool EquipmentSavedOrDiscarded();

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void FocusWindowChanged(QWindow* window);

    QMdiArea* m_mdiArea;
    ChildFormManager m_childForms;
    HelpWindow* m_help = nullptr;
    // Set when the window that had the focus before was a message box: the activation that
    // follows its closing does not open the panel again, so that a message shown on activation
    // cannot come back for ever.
    bool m_returningFromMessage = false;
    bool m_panelOpenedOnShow = false;
};

extern TFrmMain* FrmMain;
