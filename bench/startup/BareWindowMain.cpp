// The start-up floor: the least a Qt 6 program with the main window's frame does before its
// window is on the screen. A QMainWindow with an MDI area, the same Chinese menu bar (three
// menus, their items), tool bar (four items with icons, text beside them) and status bar (five
// panels, the last a link), shown maximised as the program shows its main window. No database,
// no panel, no other library: what every Qt program of this shape pays.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>

namespace {

// A plain 16x16 icon, as cheap as an icon can be.
QIcon PlainIcon(QColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

QLabel* AddPanel(QStatusBar* bar, const QString& text, int width, bool bevel) {
    auto* label = new QLabel(text);
    label->setFrameStyle(bevel ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    if (width > 0) label->setFixedWidth(width);
    bar->addWidget(label, width > 0 ? 0 : 1);
    return label;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Solvane - 光电系统设计");
    window.setCentralWidget(new QMdiArea);

    auto* panel = new QAction(PlainIcon(Qt::yellow), "快速计算面板", &window);
    auto* help = new QAction(PlainIcon(Qt::blue), "帮助", &window);
    auto* about = new QAction(PlainIcon(Qt::green), "关于", &window);
    auto* exit = new QAction(PlainIcon(Qt::red), "退出", &window);

    QMenu* system = window.menuBar()->addMenu("系统");
    system->addAction(panel);
    system->addSeparator();
    system->addAction(exit);
    QMenu* functions = window.menuBar()->addMenu("功能");
    for (const char* item : {"工程项目管理", "单位定义", "城市日照定义", "各城市经纬度查询"})
        functions->addAction(item);
    window.menuBar()->addMenu("帮助")->addActions({help, about});

    QToolBar* tools = window.addToolBar("ToolBar");
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tools->setIconSize(QSize(16, 16));
    tools->setMovable(false);
    tools->addActions({panel, help, about, exit});

    QStatusBar* status = window.statusBar();
    status->setSizeGripEnabled(false);
    AddPanel(status, "    登录账号:", 80, false);
    AddPanel(status, {}, 100, true);
    AddPanel(status, {}, 150, true);
    AddPanel(status, "  软件更新地址:", 84, false);
    AddPanel(status, "<a href=\"http://www.solvane.cn/forum/update.php\">"
                     "http://www.solvane.cn/forum/update.php</a>", 0, true);

    window.showMaximized();
    return app.exec();
}
