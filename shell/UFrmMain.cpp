#include "shell/UFrmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>
#include <memory>

#include "app/MessageBox.h"
#include "app/UDMMain.h"
#include "platform/DesktopServices.h"
#include "screens/UFrmCurrencyPairChart.h"
#include "screens/UFrmEquipment.h"
#include "screens/UFrmLocation.h"
#include "screens/UFrmProjects.h"
#include "screens/UFrmSuntime.h"
#include "screens/UFrmUnit.h"
#include "shell/ClickLabel.h"
#include "shell/ErrorMessage.h"
#include "shell/HelpWindow.h"
#include "shell/ImageLists.h"
#include "shell/SolvaneApplication.h"
#include "shell/StandardActions.h"
#include "shell/UAbout.h"
#include "shell/UFrmLog.h"
#include "shell/UFrmSetup.h"
#include "shell/UFrmStartSet.h"
#include "shell/WebAddresses.h"
#include "panel/UFrmControlPanel.h"
#include "store/UDMEquipment.h"
#include "store/UDMSuntime.h"
#include "store/UDMUnit.h"

TFrmMain* FrmMain = nullptr;

namespace {

QAction* NewMainAction(QObject* parent, const char* name, const QString& caption,
                       const QString& hint, int image) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (image >= 0) {
        action->setIcon(MainWindowImage(image));
        action->setProperty("imageIndex", image);
    }
    return action;
}

// A menu or bar item bound to an action: caption, hint, image and behaviour come from it.
QAction* NewBoundItem(QObject* parent, const char* name, QAction* action) {
    auto* item = new QAction(parent);
    item->setObjectName(name);
    BindItemToAction(item, action);
    return item;
}

QLabel* NewPanel(QStatusBar* bar, QLabel* label, const char* name, const QString& text, int width,
                 bool bevel) {
    label->setObjectName(name);
    label->setText(text);
    label->setFrameStyle(bevel ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    if (width > 0) label->setFixedWidth(width);
    bar->addWidget(label, width > 0 ? 0 : 1);
    return label;
}

}  // namespace

TFrmMain::TFrmMain(QWidget* parent)
    : QMainWindow(parent), m_mdiArea(new QMdiArea(this)), m_childForms(this, m_mdiArea) {
    setObjectName("FrmMain");
    setWindowTitle(SolvaneApplication::kTitle);
    m_mdiArea->setObjectName("MdiArea");
    setCentralWidget(m_mdiArea);
    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    // The size it will have maximised, already before the window system maximises it: the
    // panel opened on the first activation is centred over the final area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TFrmMain::FocusWindowChanged);
}

TFrmMain::~TFrmMain() {
    if (FrmMain == this) FrmMain = nullptr;
}

void TFrmMain::BuildActions() {
    actPVcompute = NewMainAction(this, "actPVcompute", "PV compute panel", "PV compute panel", 9);
    actHelp = NewMainAction(this, "actHelp", "帮助", "帮助主题", 5);
    actAbout = NewMainAction(this, "actAbout", "关于", "关于...", 6);
    actExit = NewMainAction(this, "actExit", "退出", "退出", 7);
    connect(actPVcompute, &QAction::triggered, this, &TFrmMain::actPVcomputeExecute);
    connect(actHelp, &QAction::triggered, this, &TFrmMain::actHelpExecute);
    connect(actAbout, &QAction::triggered, this, &TFrmMain::actAboutExecute);
    connect(actExit, &QAction::triggered, this, &TFrmMain::actExitExecute);
}

void TFrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");

    subMenuSystem = bar->addMenu("系统");
    subMenuSystem->setObjectName("subMenuSystem");
    menuSysContral = NewMainAction(this, "menuSysContral", "System Control", "System Control", -1);
    menuViewLog = NewMainAction(this, "menuViewLog", "View Logs", "View Logs", -1);
    menuSetup = NewMainAction(this, "menuSetup", "&Options...", "Options", -1);
    for (QAction* never : {menuSysContral, menuViewLog, menuSetup}) never->setVisible(false);
    // The item has a caption of its own and runs the panel action.
    menuControlPanel = NewMainAction(this, "menuControlPanel", "快速计算面板", "快速计算面板", 9);
    connect(menuControlPanel, &QAction::triggered, actPVcompute, &QAction::trigger);
    dxBarButton1 = NewBoundItem(this, "dxBarButton1", actExit);
    subMenuSystem->addActions({menuSysContral, menuViewLog, menuSetup, menuControlPanel});
    subMenuSystem->addSeparator();
    subMenuSystem->addAction(dxBarButton1);

    subMenuFunction = bar->addMenu("功能");
    subMenuFunction->setObjectName("subMenuFunction");
    menuCurrPairChart =
        NewMainAction(this, "menuCurrPairChart", "Currence Pair Chart", "Currence Pair Chart", -1);
    menuCurrPairChart->setVisible(false);
    menuProject = NewMainAction(this, "menuProject", "工程项目管理", "工程项目管理", -1);
    menuUnit = NewMainAction(this, "menuUnit", "单位定义", "单位定义", -1);
    menuEquipment = NewMainAction(this, "menuEquipment", "设备库", "设备库", -1);
    menuSuntime = NewMainAction(this, "menuSuntime", "城市日照定义", "城市日照定义", -1);
    menuLocation = NewMainAction(this, "menuLocation", "各城市经纬度查询", "各城市经纬度查询", -1);
    subMenuFunction->addActions(
        {menuCurrPairChart, menuProject, menuUnit, menuEquipment, menuSuntime, menuLocation});

    subMenuHelp = bar->addMenu("帮助");
    subMenuHelp->setObjectName("subMenuHelp");
    dxBarButton2 = NewBoundItem(this, "dxBarButton2", actHelp);
    dxBarButton3 = NewBoundItem(this, "dxBarButton3", actAbout);
    subMenuHelp->addActions({dxBarButton2, dxBarButton3});

    connect(menuSysContral, &QAction::triggered, this, &TFrmMain::menuSysContralClick);
    connect(menuViewLog, &QAction::triggered, this, &TFrmMain::menuViewLogClick);
    connect(menuSetup, &QAction::triggered, this, &TFrmMain::menuSetupClick);
    connect(menuCurrPairChart, &QAction::triggered, this, &TFrmMain::menuCurrPairChartClick);
    connect(menuProject, &QAction::triggered, this, &TFrmMain::menuProjectClick);
    connect(menuUnit, &QAction::triggered, this, &TFrmMain::menuUnitClick);
    connect(menuEquipment, &QAction::triggered, this, &TFrmMain::menuEquipmentClick);
    connect(menuSuntime, &QAction::triggered, this, &TFrmMain::menuSuntimeClick);
    connect(menuLocation, &QAction::triggered, this, &TFrmMain::menuLocationClick);
}

void TFrmMain::BuildToolBar() {
    ToolBar = addToolBar("ToolBar");
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setMovable(false);
    ToolBar->addActions({menuControlPanel, dxBarButton2, dxBarButton3, dxBarButton1});
}

void TFrmMain::BuildStatusBar() {
    StatusBar = statusBar();
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    NewPanel(StatusBar, StatusBarPanels[0] = new QLabel, "StatusBarPanel0", "    登录账号:", 80,
             false);
    NewPanel(StatusBar, StatusBarPanels[1] = new QLabel, "StatusBarPanel1", {}, 100, true);
    NewPanel(StatusBar, StatusBarPanels[2] = new QLabel, "StatusBarPanel2", {}, 150, true);
    NewPanel(StatusBar, StatusBarPanels[3] = new QLabel, "StatusBarPanel3", "  软件更新地址:", 84,
             false);
    StatusBarLink = new ClickLabel;
    NewPanel(StatusBar, StatusBarLink, "StatusBarPanel4", SoftwareUpdateAddress(), 0, true);
    StatusBarLink->ShowAsLink();
    connect(StatusBarLink, &ClickLabel::clicked, this, &TFrmMain::dxStatusBar1Panels4Click);
}

void TFrmMain::FocusWindowChanged(QWindow* window) {
    if (!window || window == windowHandle()) return;
    m_returningFromMessage = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window && qobject_cast<QMessageBox*>(top))
            m_returningFromMessage = true;
}

bool TFrmMain::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // The first showing opens the panel whether or not the window system activates the window
    // (without a window manager, or with one that keeps the focus elsewhere, it may never be).
    if (event->type() == QEvent::Show && !m_panelOpenedOnShow) {
        m_panelOpenedOnShow = true;
        FormActivate();
    }
    if (event->type() == QEvent::WindowActivate) {
        const bool skip = m_returningFromMessage;
        m_returningFromMessage = false;
        if (!skip) FormActivate();
    }
    return handled;
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
        auto* form = qobject_cast<FormBase*>(sub->widget());
        if (form && !form->MayClose()) {
            event->ignore();
            return;
        }
    }
    if (!UnitsSavedOrDiscarded() || !EquipmentSavedOrDiscarded()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// Units edited on the units screen stay pending after that screen closes; the end of the run
// would drop them without a word, so the user decides here, as on the projects screen.
bool TFrmMain::UnitsSavedOrDiscarded() {
    if (!DMUnit || !DMUnit->dtMaster.Active()) return true;
    DataTable& units = DMUnit->dtMaster;
    const bool editing =
        units.State() == DataTableState::Edit || units.State() == DataTableState::Insert;
    if (!units.HasPendingChanges() && !(editing && units.Modified())) return true;
    const MsgResult answer = Messages().Show({"是否保存？", "数据已经被修改，确定是否保存？",
                                              MsgButtons::YesNoCancel, MsgIcon::Question, 2});
    if (answer == MsgResult::Cancel) return false;
    if (answer == MsgResult::No) return true;
    try {
        DMUnit->SaveRecord();
    } catch (...) {
        ShowErrorMessage(CurrentErrorText());
        return false;
    }
    return true;
}

bool TFrmMain::EquipmentSavedOrDiscarded() {
    if (!DMEquipment || !DMEquipment->HasUnsavedChanges()) return true;
    const MsgResult answer = Messages().Show({"是否保存？", "设备库已经被修改，确定是否保存？",
                                              MsgButtons::YesNoCancel, MsgIcon::Question, 2});
    if (answer == MsgResult::Cancel) return false;
    if (answer == MsgResult::No) return true;
    try {
        DMEquipment->SaveRecord();
    } catch (...) {
        ShowErrorMessage(CurrentErrorText());
        return false;
    }
    return true;
}

void TFrmMain::FormActivate() { ShowChildForm<TFrmControlPanel>(); }

void TFrmMain::FormClose() {
    if (!DMSuntime) return;
    DMSuntime->dtMaster.Close();
    DMSuntime->dtLocations.Close();
}

void TFrmMain::actPVcomputeExecute() { menuControlPanelClick(); }

void TFrmMain::menuControlPanelClick() { ShowChildForm<TFrmControlPanel>(); }

void TFrmMain::actHelpExecute() {
    // The guide in the program's own window (it wraps Chinese text at any width and can
    // search); one window, brought forward when it is open already.
    if (!m_help) m_help = new HelpWindow(this);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void TFrmMain::actAboutExecute() {
    std::unique_ptr<TFrmAbout> about(CreateForm<TFrmAbout>(this));
    about->ShowModal();
}

void TFrmMain::actExitExecute() {
    const MsgResult answer =
        Messages().Show({"提示", "提示:是否确定退出?", MsgButtons::OkCancel, MsgIcon::Question, 2});
    if (answer == MsgResult::Ok) close();
}

void TFrmMain::menuSysContralClick() { ShowChildForm<TFrmStartSet>(); }

void TFrmMain::menuViewLogClick() { ShowChildForm<TFrmLog>(); }

void TFrmMain::menuSetupClick() {
    TFrmSetup dialog(this);
    dialog.exec();
}

void TFrmMain::menuCurrPairChartClick() { ShowChildForm<TFrmCurrencyPairChart>(); }

void TFrmMain::menuProjectClick() { ShowChildForm<TFrmProjects>(); }

void TFrmMain::menuUnitClick() { ShowChildForm<TFrmUnit>(); }

void TFrmMain::menuEquipmentClick() { ShowChildForm<TFrmEquipment>(); }

void TFrmMain::menuSuntimeClick() { ShowChildForm<TFrmSuntime>(); }

void TFrmMain::menuLocationClick() { ShowChildForm<TFrmLocation>(); }

void TFrmMain::dxStatusBar1Panels4Click() { Desktop().OpenUrl(QUrl(StatusBarLink->text())); }
