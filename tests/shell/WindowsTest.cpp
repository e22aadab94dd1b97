// The child-window manager, the window families, their creation rule and standard tool bar.
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

#include "ShellTestSupport.h"
#include "app/AppError.h"
#include "app/DateTime.h"
#include "shell/ChildFormManager.h"
#include "shell/ImageLists.h"
#include "shell/UFrmBillMasterDetailBase.h"
#include "shell/UFrmDocBase.h"
#include "shell/UFrmInfoBase.h"
#include "shell/UFrmInfoBase2.h"
#include "shell/UFrmNoCloseBase.h"
#include "shell/UFrmSetupBase.h"
#include "support/ScriptedMessageBoxes.h"

// Screens of each family for the tests; a document screen may refuse to close.
class DocScreen : public TFrmDocBase {
    Q_OBJECT
public:
    using TFrmDocBase::TFrmDocBase;
    // Close() consults this answer; with refuse set, the window has to stay open.
    bool FormCloseQuery() override { return !refuse; }
    bool refuse = false;
};

// Adds nothing but its own type, so that the manager can be asked for a class and its base class
// side by side.
class DocScreenSubclass : public DocScreen {
    Q_OBJECT
public:
    using DocScreen::DocScreen;
};

class ToolScreen : public TFrmNoCloseBase {
    Q_OBJECT
public:
    explicit ToolScreen(QWidget* owner = nullptr) : TFrmNoCloseBase(owner) {
        // A child of the form, which deletes it. It sits below the 26 pixel tool bar and holds
        // text that must survive closing and reopening.
        input = new QLineEdit(this);
        input->setObjectName("input");
        input->move(8, 40);
    }
    QLineEdit* input;
};

// A document screen created at 700 x 480, as a window system might give it.
class SizedDocScreen : public TFrmDocBase {
    Q_OBJECT
public:
    using TFrmDocBase::TFrmDocBase;
    void FormCreate() override {
        // The frame gets its size before the inherited FormCreate, which enlarges whatever size it
        // finds: 700 x 480 becomes 800 x 630. Resizing afterwards would undo the rule's result.
        Frame()->resize(700, 480);
        TFrmDocBase::FormCreate();
    }
};

class FailingScreen : public TFrmDocBase {
    Q_OBJECT
public:
    using TFrmDocBase::TFrmDocBase;
    // Fails before the inherited creation step runs, so the manager is left with a half-made
    // window to get rid of.
    void FormCreate() override { throw AppError("no data"); }
};

class WindowsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_owner;
    // Owned by m_owner as its Qt parent, hence a plain pointer that must not be deleted here.
    QMdiArea* m_area = nullptr;
    std::unique_ptr<ChildFormManager> m_manager;

    void AddPlainChildWindows(int count) {
        // The area wraps every widget in a sub-window and owns it. These count towards
        // ChildWindowCount() although the manager did not create them.
        for (int i = 0; i < count; ++i) m_area->addSubWindow(new QWidget)->show();
    }

    // Turns actions into object names in their given order, so one comparison covers both
    // membership and order, and a failure prints readable names.
    static QStringList Names(const QList<QAction*>& actions) {
        QStringList names;
        for (const QAction* a : actions) names << a->objectName();
        return names;
    }

private slots:
    void init() {
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(1000, 700);
        m_area = new QMdiArea(m_owner.get());
        m_area->resize(1000, 700);
        m_manager = std::make_unique<ChildFormManager>(m_owner.get(), m_area);
        // A widget counts as visible only when its parents are visible too, so the owner must be
        // shown for the isVisible() checks on forms to hold.
        m_owner->show();
    }

    void cleanup() {
        // The manager was built on the owner and the area, so it goes before them. Deleting the
        // owner deletes the area and its windows, and the posted deletions come last.
        m_manager.reset();
        m_owner.reset();
        RunDeferredDeletes();
    }

    // --- the manager ---------------------------------------------------------------------

    void oneWindowPerClassBroughtToTheFront() {
        auto* first = m_manager->ShowChildForm<DocScreen>();
        auto* tool = m_manager->ShowChildForm<ToolScreen>();
        // The window opened last is active, so the later request for DocScreen has something to
        // bring to the front.
        QCOMPARE(m_area->activeSubWindow(), tool->SubWindow());
        auto* again = m_manager->ShowChildForm<DocScreen>();
        QCOMPARE(again, first);
        QCOMPARE(m_manager->ChildWindowCount(), 2);
        QCOMPARE(m_area->activeSubWindow(), first->SubWindow());
        QVERIFY(first->isVisible());
    }

    void aSubclassIsAnotherClass() {
        // The subclass is opened first on purpose: a search that also accepts derived objects
        // would find it when DocScreen is requested and return it instead of making a second
        // window.
        auto* sub = m_manager->ShowChildForm<DocScreenSubclass>();
        auto* base = m_manager->ShowChildForm<DocScreen>();
        QVERIFY(static_cast<DocScreen*>(sub) != base);
        QCOMPARE(m_manager->ShowChildForm<DocScreenSubclass>(), sub);
        QCOMPARE(m_manager->ChildWindowCount(), 2);
    }

    void closedToolWindowIsRestoredWithItsState() {
        auto* tool = m_manager->ShowChildForm<ToolScreen>();
        tool->input->setText("42");
        // Close() reports false because the window was not really closed.
        QVERIFY(!tool->Close());  // closing only minimises
        QVERIFY(tool->SubWindow()->isMinimized());
        // Would carry out a deletion if closing had posted one, so the count after it proves that
        // the window still exists.
        RunDeferredDeletes();
        QCOMPARE(m_manager->ChildWindowCount(), 1);

        // The same pointer comes back, so the window was restored and not built again, which is
        // why the typed text is still in the field.
        QCOMPARE(m_manager->ShowChildForm<ToolScreen>(), tool);
        QVERIFY(!tool->SubWindow()->isMinimized());
        QVERIFY(tool->isVisible());
        QCOMPARE(tool->input->text(), QString("42"));
    }

    void closedDocumentWindowIsDestroyedAndMadeAnew() {
        // A QPointer turns null when its object is deleted, so the destruction can be checked
        // without touching a dangling pointer.
        QPointer<DocScreen> first = m_manager->ShowChildForm<DocScreen>();
        QVERIFY(first->Close());
        // Leaving the area and being deleted are two steps. The count drops within Close(), while
        // the object itself lives until the deferred deletions run.
        QCOMPARE(m_manager->ChildWindowCount(), 0);  // gone from the area at once
        RunDeferredDeletes();
        QVERIFY(first.isNull());
        auto* second = m_manager->ShowChildForm<DocScreen>();
        QVERIFY(second);
        QCOMPARE(m_manager->ChildWindowCount(), 1);
    }

    void documentCloseMenuItemClosesTheWindow() {
        QPointer<DocScreen> doc = m_manager->ShowChildForm<DocScreen>();
        // The menu item takes the same way as Close(): a document is destroyed, whereas a tool
        // window is minimised in the next test.
        doc->menuExit->trigger();
        RunDeferredDeletes();
        QVERIFY(doc.isNull());
    }

    void toolWindowCloseMenuItemMinimises() {
        auto* tool = m_manager->ShowChildForm<ToolScreen>();
        tool->menuExit->trigger();
        QVERIFY(tool->SubWindow()->isMinimized());
    }

    void refusingWindowStaysOpen() {
        QPointer<DocScreen> doc = m_manager->ShowChildForm<DocScreen>();
        // Set after creation, so that the window opens normally and just the closing is refused.
        // The deferred deletions are then run to show that the refused close posted none.
        doc->refuse = true;
        QVERIFY(!doc->Close());
        RunDeferredDeletes();
        QVERIFY(doc);
        QVERIFY(doc->isVisible());
        QCOMPARE(m_manager->ChildWindowCount(), 1);
    }

    void failedCreationLeavesNoWindow() {
        // The manager passes the exception on to its caller. Any clean-up it posted is run before
        // counting, and the area must then be empty.
        QVERIFY_THROWS_EXCEPTION(AppError, m_manager->ShowChildForm<FailingScreen>());
        RunDeferredDeletes();
        QCOMPARE(m_manager->ChildWindowCount(), 0);
    }

    void tooManyWindowsMessage_data() {
        QTest::addColumn<int>("open");
        QTest::addColumn<bool>("warned");
        // The limit looks at the windows open before the request. With 30 open the 31st comes
        // without a message; with 31 open the 32nd brings the warning.
        QTest::newRow("30 open") << 30 << false;
        QTest::newRow("31 open") << 31 << true;
    }

    void tooManyWindowsMessage() {
        QFETCH(int, open);
        QFETCH(bool, warned);
        ScriptedMessageBoxes boxes;
        AddPlainChildWindows(open);
        auto* served = m_manager->ShowChildForm<DocScreen>();
        QVERIFY(served);  // the request is served all the same
        // The count goes up by one in both rows, so the warning does not stop or replace the new
        // window.
        QCOMPARE(m_manager->ChildWindowCount(), open + 1);
        // The number of messages is checked before the first one is indexed. The same line proves
        // that nothing is shown at 30.
        QCOMPARE(boxes.Shown().size(), warned ? 1u : 0u);
        if (warned) {
            const MessageRequest& shown = boxes.Shown()[0];
            QCOMPARE(shown.caption, std::string("Korvex系列软件"));
            QCOMPARE(shown.text, std::string("打开窗体过多，造成系统资源紧张，请关闭部分窗体。"));
            QCOMPARE(shown.icon, MsgIcon::Information);
            QCOMPARE(shown.buttons, MsgButtons::Ok);
        }
    }

    // --- the creation rule ---------------------------------------------------------------

    void familyPlacement_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("placed");
        // The rule adds 100 to the width and 150 to the height, centres horizontally, and sets the
        // top to half the screen height minus five eighths of the new height. Here that is (1024 -
        // 800) / 2 = 112 and 384 - 393 = -9.
        QTest::newRow("1024x768") << QSize(700, 480) << QSize(1024, 768)
                                  << QRect(112, -9, 800, 630);
        // (800 - 801) div 2 truncates toward zero.
        QTest::newRow("one pixel too wide")
            << QSize(701, 400) << QSize(800, 600) << QRect(0, -43, 801, 550);
        // 1000 + 100 = 1100 gives (1024 - 1100) / 2 = -38, and 384 - 281 = 103. A window wider
        // than the screen is neither shrunk nor pushed back to the left edge.
        QTest::newRow("much too wide")
            << QSize(1000, 300) << QSize(1024, 768) << QRect(-38, 103, 1100, 450);
    }

    void familyPlacement() {
        QFETCH(QSize, window);
        QFETCH(QSize, screen);
        QFETCH(QRect, placed);
        // The rule is a plain calculation on two sizes, so it is tested here without a window; the
        // next test applies it to a real one.
        QCOMPARE(FamilyPlacement(window, screen), placed);
    }

    void creationRuleMovesAndResizesTheChildWindow() {
        FixedScreenSize screen(QSize(1024, 768));
        auto* doc = m_manager->ShowChildForm<SizedDocScreen>();
        // The same numbers as in the first row of familyPlacement. They are compared again after
        // the event loop has run, because pending layout or show events must not move the window
        // afterwards.
        QCOMPARE(doc->Frame()->geometry(), QRect(112, -9, 800, 630));
        QCoreApplication::processEvents();
        QCOMPARE(doc->Frame()->geometry(), QRect(112, -9, 800, 630));
    }

    void newChildWindowHasTheDesignClientArea() {
        // Goes round the manager: CreateForm alone must put the form into a sub-window of the area
        // and apply the rule.
        auto* tool = CreateForm<ToolScreen>(m_area);
        // The rule enlarged the frame; the form inside grew with it.
        QCOMPARE(tool->size(), QSize(688 + 100, 453 + 150));
        QVERIFY(tool->SubWindow());
        QCOMPARE(m_area->subWindowList().size(), 1);
    }

    // --- standard actions and tool bars --------------------------------------------------

    void standardActionList_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("docImage");
        // An image of -1 means that the action has no image. The two image columns exist because
        // the families differ in two rows, Atnexport (13 and 12) and ActClose (0 and 22).
        QTest::addColumn<int>("toolImage");
        QTest::addColumn<bool>("visible");
        const auto row = [](const char* name, const char* caption, const char* hint, int doc,
                            int tool, bool visible) {
            QTest::newRow(name) << QString(name) << QString(caption) << QString(hint) << doc << tool
                                << visible;
        };
        row("ActNew", "新建", "新建", 1, 1, false);
        row("AtnEdit", "编辑", "编辑", 2, 2, false);
        row("AtnDelete", "删除", "删除", 5, 5, false);
        row("AtnchildAdd", "增加子项", "增加子项", 7, 7, false);
        row("AtnchildDel", "删除子项", "删除子项", 8, 8, false);
        row("AtnSave", "保存", "保存", 3, 3, false);
        // One of the three actions that start out visible, with ActClose and actExit. The others
        // stay hidden until a screen shows them.
        row("actCancle", "取消", "", 4, 4, true);
        row("AtnFresh", "刷新", "刷新", 9, 9, false);
        row("ActInAccount", "上帐", "上帐", 32, 32, false);
        row("AtnPrint", "打印", "打印", 11, 11, false);
        row("AtnPreview", "打印预览", "打印预览", 12, 12, false);
        row("Atnexport", "导出", "导出", 13, 12, false);
        row("AtnImport", "导入", "导入", 14, 14, false);
        row("ActClose", "关闭", "关闭", 0, 22, true);
        row("ActOpen", "打开", "打开", 2, 2, false);
        row("AtnAudit", "查阅", "查阅", 33, 33, false);
        row("ActCopy", "复制单据", "复制单据", 17, 17, false);
        row("AtnSearch", "查询", "查询", 3, 3, false);
        row("AtnOptions", "其它", "其它", 15, 15, false);
        row("AtnFinish", "完成", "完成", 19, 19, false);
        row("AtnNext", "下一步", "下一步", 20, 20, false);
        row("actExit", "退出", "", -1, -1, true);
    }

    void standardActionList() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(int, docImage);
        QFETCH(int, toolImage);
        QFETCH(bool, visible);
        auto* doc = CreateForm<DocScreen>(m_area);
        auto* tool = CreateForm<ToolScreen>(m_area);
        // indexOf gives -1 for an unknown name. The position is therefore checked before it is
        // used as an index into the list's children.
        const int position = static_cast<int>(Names(doc->ActionList()).indexOf(name));
        // The table has one row for each of the 22 actions, so a new action also needs a row and a
        // new count here.
        QCOMPARE(Names(doc->ActionList()).size(), 22);
        QCOMPARE(Names(tool->ActionList()), Names(doc->ActionList()));
        QVERIFY(position >= 0);
        // The actions are children of the form's action list, in this order.
        auto* list = doc->findChild<QObject*>("ActionList");
        QVERIFY(list);
        QCOMPARE(list->children().at(position)->objectName(), name);

        // Runs the same checks on both families, each paired with its own expected image.
        for (auto [form, image] : {std::pair<QWidget*, int>{doc, docImage}, {tool, toolImage}}) {
            auto* action = form->findChild<QAction*>(name);
            QVERIFY(action);
            // The tool window renames its exit action to the caption for closing; the table holds
            // the document family's text.
            const bool exitOfToolWindow = form == tool && name == "actExit";
            QCOMPARE(action->text(), exitOfToolWindow ? QString("关闭") : caption);
            QCOMPARE(action->statusTip(), hint);
            // A missing property would convert to 0, which is a real image index (ActClose uses it
            // in documents). Asking isValid() first keeps "no image" apart as -1.
            QCOMPARE(action->property("imageIndex").isValid()
                         ? action->property("imageIndex").toInt()
                         : -1,
                     image);
            // The icon must be absent exactly when the index is negative, so an index without a
            // picture behind it fails too.
            QCOMPARE(action->icon().isNull(), image < 0);
            QCOMPARE(action->isVisible(), visible);
        }
    }

    void toolBarsOfTheFamilies_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("bar");
        QTest::addColumn<QStringList>("captions");
        // bar and captions run in parallel, item by item from left to right. shown is the subset
        // that is visible at the start, in the same order.
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("document") << "document"
                                  << QStringList{"newreport",     "dxBarButton1", "actAddItem",
                                                 "actdeleteItem", "SaveReport",   "Cancle",
                                                 "deletereport",  "menuExit"}
                                  << QStringList{"New Bill", "Edit Bill", "Add Line", "删除子项",
                                                 "Save",     "Cancel",    "Delete",   "关闭"}
                                  << QStringList{"actAddItem", "actdeleteItem", "SaveReport",
                                                 "menuExit"};
        // This bar lacks the two items for lines, and nothing but the close item is visible at
        // first.
        QTest::newRow("tool window")
            << "tool" << QStringList{"newreport", "dxBarButton1", "SaveReport",
                                     "Cancle",    "deletereport", "menuExit"}
            << QStringList{"New Bill", "Edit Bill", "Save Bill", "Cancel", "Delete Bill", "关闭"}
            << QStringList{"menuExit"};
        // The same items as in the document family, but here the two items for lines are the
        // hidden ones.
        QTest::newRow("grid information")
            << "info" << QStringList{"newreport",  "dxBarButton1", "actAddItem",   "actdeleteItem",
                                     "SaveReport", "Cancle",       "deletereport", "menuExit"}
            << QStringList{"New Bill", "Edit Bill", "Add Line", "删除子项",
                           "Save",     "Cancel",    "Delete",   "关闭"}
            << QStringList{"newreport", "dxBarButton1", "SaveReport",
                           "Cancle",    "deletereport", "menuExit"};
        // Search comes in front and export just before the close item. Export is the one item on
        // this bar that starts hidden.
        QTest::newRow("master/detail")
            << "bill"
            << QStringList{"menuSearch", "newreport", "dxBarButton1", "actAddItem", "actdeleteItem",
                           "SaveReport", "Cancle",    "deletereport", "export",     "menuExit"}
            << QStringList{"查询", "新建", "编辑", "增加子项", "删除子项",
                           "保存", "取消", "删除", "导出",     "关闭"}
            << QStringList{"menuSearch", "newreport", "dxBarButton1", "actAddItem", "actdeleteItem",
                           "SaveReport", "Cancle",    "deletereport", "menuExit"};
    }

    void toolBarsOfTheFamilies() {
        QFETCH(QString, family);
        QFETCH(QStringList, bar);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, shown);
        // CreateForm takes the class as a template argument, so the row's text has to be mapped to
        // a type by hand. A new family needs both a row and a branch here, or form stays null.
        FormBase* form = nullptr;
        if (family == "document") form = CreateForm<DocScreen>(m_area);
        if (family == "tool") form = CreateForm<ToolScreen>(m_area);
        if (family == "info") form = CreateForm<TFrmInfoBase>(m_area);
        if (family == "bill") form = CreateForm<TFrmBillMasterDetailBase>(m_area);
        auto* toolBar = form->findChild<QToolBar*>("main");
        QVERIFY(toolBar);
        // The layout tests further down rely on this height: the page control begins at y = 26.
        QCOMPARE(toolBar->height(), 26);
        QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QCOMPARE(Names(toolBar->actions()), bar);
        QStringList texts, visible;
        for (QAction* item : toolBar->actions()) {
            texts << item->text();
            // Hints equal the captions; the tool window's exit item takes actExit's (none).
            const bool exitOfToolWindow = family == "tool" && item->objectName() == "menuExit";
            QCOMPARE(item->statusTip(), exitOfToolWindow ? QString() : item->text());
            // Asks for the action's own visible flag, which does not depend on the form being on
            // screen.
            if (item->isVisible()) visible << item->objectName();
        }
        QCOMPARE(texts, captions);
        QCOMPARE(visible, shown);
        // Search exists on every family's bar manager, on the bar only for master/detail.
        QVERIFY(form->findChild<QAction*>("menuSearch"));
    }

    void boundItemsFollowTheirAction() {
        auto* bill = CreateForm<TFrmBillMasterDetailBase>(m_area);
        // The item keeps its own caption; visibility and behaviour come from the action.
        QCOMPARE(bill->AtnchildAdd->text(), QString("增加产品"));
        QCOMPARE(bill->actAddItem->text(), QString("增加子项"));
        int executed = 0;
        // Counts on the action while the item is triggered, so the count proves that the item
        // passes the trigger on, and does so exactly once.
        connect(bill->AtnchildAdd, &QAction::triggered, this, [&executed] { ++executed; });
        bill->actAddItem->trigger();
        QCOMPARE(executed, 1);
        // Hiding the action hides the item without a further call, so screens switch the action
        // and leave the item alone.
        bill->AtnchildAdd->setVisible(false);
        QVERIFY(!bill->actAddItem->isVisible());
        // Master/detail screens use image 12 for export, where the plain document family has 13.
        QCOMPARE(bill->Atnexport->property("imageIndex").toInt(), 12);
        QCOMPARE(bill->exportItem->property("imageIndex").toInt(), 12);
        QCOMPARE(bill->actExit->text(), QString("关闭"));

        auto* tool = CreateForm<ToolScreen>(m_area);
        // Index 0 belongs to the item: in this family ActClose has 22 and actExit has none.
        QCOMPARE(tool->menuExit->property("imageIndex").toInt(), 0);  // its own image
        // Export is not on this family's bar, yet the item exists and follows its action, first
        // hidden and then shown.
        QVERIFY(!tool->exportItem->isVisible());
        tool->Atnexport->setVisible(true);
        QVERIFY(tool->exportItem->isVisible());
    }

    void imageListHasEveryIndexUsed() {
        // The highest index in the action table is 33, so at least 34 images are needed.
        QVERIFY(FamilyImageCount() >= 34);
        for (int i = 0; i < FamilyImageCount(); ++i)
            QVERIFY2(!FamilyImage(i).isNull(), qPrintable(QString::number(i)));
        QVERIFY(MainWindowImageCount() >= 10);
        // An index just past the end gives a null image instead of failing.
        QVERIFY(FamilyImage(FamilyImageCount()).isNull());
    }

    // --- layouts -------------------------------------------------------------------------

    void informationScreensLayout() {
        auto* grid = CreateForm<TFrmInfoBase>(m_area);
        auto* tree = CreateForm<TFrmInfoBase2>(m_area);
        QCoreApplication::processEvents();
        // Both screens are handled through their common base class, which the braced list needs in
        // order to have one element type.
        for (FormBase* form : {static_cast<FormBase*>(grid), static_cast<FormBase*>(tree)}) {
            auto* pages = form->findChild<QTabWidget*>("cxPageContral");
            QVERIFY(pages);
            QCOMPARE(pages->count(), 1);
            QCOMPARE(pages->tabText(0), QString("pcMaster"));
            auto* page = form->findChild<QWidget*>("pcMaster");
            // Painted light blue (the form's own background must not show through).
            QCOMPARE(page->grab().toImage().pixelColor(2, page->height() - 3),
                     QColor(164, 196, 235));
            auto* label = form->findChild<QLabel*>("cxLabel1");
            QCOMPARE(label->text(), QString("查询条件"));
            QVERIFY(label->font().bold());
            QCOMPARE(label->pos(), QPoint(8, 8));
            // The page control fills the form below the bar.
            QCOMPARE(pages->geometry().top(), 26);
            QCOMPARE(pages->width(), form->width());
        }
        auto* dbgdQry = grid->findChild<QTableView*>("dbgdQry");
        auto* treeList = tree->findChild<QTreeView*>("cxDBTreeList1");
        for (QWidget* control : {static_cast<QWidget*>(dbgdQry), static_cast<QWidget*>(treeList)}) {
            // findChild gives null for a wrong name or type, and the cast keeps it null, so this
            // check comes before the pointer is used.
            QVERIFY(control);
            QCOMPARE(control->pos(), QPoint(192, 8));
            // Anchored to all four sides: it grew with the window's enlargement on creation.
            QCOMPARE(control->size(), QSize(489 + 100, 387 + 150));
        }
    }

    void masterDetailLayoutAndDateRange() {
        SetClockForTesting([] { return EncodeDateTime({2011, 3, 1, 15, 30}); });
        auto* bill = CreateForm<TFrmBillMasterDetailBase>(m_area);
        // The dates are set while the form is created, so the test clock can be cleared right
        // away. Doing it before the first comparison keeps it from leaking into other tests when
        // one fails.
        SetClockForTesting({});
        // The range ends on the clock's day and begins 31 days earlier: 28 days back from 1 March
        // 2011 is 1 February, and three more is 29 January. The time of day plays no part in the
        // comparison.
        QCOMPARE(bill->dateBookStart->date(), QDate(2011, 1, 29));
        QCOMPARE(bill->dateBookEnd->date(), QDate(2011, 3, 1));
        // No family rule: the window keeps its design size.
        QCOMPARE(bill->size(), QSize(688, 453));

        QCOMPARE(bill->cxPageContral->count(), 2);
        QCOMPARE(bill->cxPageContral->tabText(1), QString("pcDetail"));
        QCOMPARE(bill->cxLabel1->text(), QString("录入日期"));
        QVERIFY(bill->cxLabel1->font().bold());
        QCOMPARE(bill->cxLabel2->pos(), QPoint(8, 32));
        QCOMPARE(bill->cxLabel3->pos(), QPoint(8, 58));
        QCOMPARE(bill->dateBookStart->geometry().topLeft(), QPoint(26, 31));
        QCOMPARE(bill->dateBookEnd->geometry().topLeft(), QPoint(26, 56));
        QCOMPARE(bill->dateBookStart->width(), 121);
        // The detail page must be the current one before its grid is measured, because a tab page
        // in the background may not have been laid out yet. The events are processed for the same
        // reason.
        bill->cxPageContral->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QCOMPARE(bill->dbgdDetail->geometry(), QRect(7, 80, 674, 315));
        bill->cxPageContral->setCurrentIndex(0);
        QCoreApplication::processEvents();
        // The same grid position as on the information screens, but at the plain design size,
        // since this window was not enlarged.
        QCOMPARE(bill->dbgdQry->geometry(), QRect(192, 8, 489, 387));
    }

    void settingsDialogLayout() {
        // Built directly and not through CreateForm, so the sizes are those the dialog has after
        // construction, and it need not be shown to be measured.
        TFrmSetupBase dialog;
        QCOMPARE(dialog.size(), QSize(688, 453));
        QCOMPARE(dialog.PageControl1->geometry(), QRect(8, 8, 673, 401));
        QCOMPARE(dialog.PageControl1->tabText(0), QString("page1"));
        QCOMPARE(dialog.btOk->geometry(), QRect(504, 422, 75, 25));
        QCOMPARE(dialog.btCancle->geometry(), QRect(592, 422, 75, 25));
        QCOMPARE(dialog.btOk->text(), QString("Ok"));
        QCOMPARE(dialog.btCancle->text(), QString("Cancel"));
    }
};

SOLVANE_QTEST_MAIN(WindowsTest)
#include "WindowsTest.moc"
