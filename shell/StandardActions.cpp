#include "shell/StandardActions.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

#include "shell/ImageLists.h"

void SetCaptionAndHint(QAction* action, const QString& caption) {
    action->setText(caption);
    action->setToolTip(caption);
    action->setStatusTip(caption);
}

QAction* NewImageAction(QObject* parent, const char* name, const QString& caption,
                        const QString& hint, int image, bool visible) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (image >= 0) {
        action->setIcon(FamilyImage(image));
        action->setProperty("imageIndex", image);
    }
    action->setVisible(visible);
    return action;
}

void BindItemToAction(QAction* item, QAction* action, bool keepCaption) {
    const auto follow = [item, action, keepCaption] {
        if (!keepCaption) {
            item->setText(action->text());
            item->setToolTip(action->toolTip());
            item->setStatusTip(action->statusTip());
        }
        if (!action->icon().isNull()) {
            item->setIcon(action->icon());
            item->setProperty("imageIndex", action->property("imageIndex"));
        }
        item->setVisible(action->isVisible());
        item->setEnabled(action->isEnabled());
    };
    follow();
    QObject::connect(action, &QAction::changed, item, follow);
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
}

QList<QAction*> StandardActions::ActionList() const {
    return {ActNew,     AtnEdit,   AtnDelete,    AtnchildAdd, AtnchildDel, AtnSave,
            actCancle,  AtnFresh,  ActInAccount, AtnPrint,    AtnPreview,  Atnexport,
            AtnImport,  ActClose,  ActOpen,      AtnAudit,    ActCopy,     AtnSearch,
            AtnOptions, AtnFinish, AtnNext,      actExit};
}

QAction* StandardActions::NewBarItem(const char* name, const QString& caption, int image,
                                     bool visible) {
    return NewImageAction(barMain, name, caption, caption, image, visible);
}

void StandardActions::BuildStandardActions(QWidget* form, ActionFamily family) {
    const bool tool = family == ActionFamily::ToolWindow;
    auto* list = new QObject(form);
    list->setObjectName("ActionList");
    const auto action = [list](const char* name, const QString& caption, int image, bool visible) {
        return NewImageAction(list, name, caption, caption, image, visible);
    };
    ActNew = action("ActNew", "新建", 1, false);
    AtnEdit = action("AtnEdit", "编辑", 2, false);
    AtnDelete = action("AtnDelete", "删除", 5, false);
    AtnchildAdd = action("AtnchildAdd", "增加子项", 7, false);
    AtnchildDel = action("AtnchildDel", "删除子项", 8, false);
    AtnSave = action("AtnSave", "保存", 3, false);
    actCancle = NewImageAction(list, "actCancle", "取消", QString(), 4, true);
    AtnFresh = action("AtnFresh", "刷新", 9, false);
    ActInAccount = action("ActInAccount", "上帐", 32, false);
    AtnPrint = action("AtnPrint", "打印", 11, false);
    AtnPreview = action("AtnPreview", "打印预览", 12, false);
    Atnexport = action("Atnexport", "导出", tool ? 12 : 13, false);
    AtnImport = action("AtnImport", "导入", 14, false);
    ActClose = action("ActClose", "关闭", tool ? 22 : 0, true);
    ActOpen = action("ActOpen", "打开", 2, false);
    AtnAudit = action("AtnAudit", "查阅", 33, false);
    ActCopy = action("ActCopy", "复制单据", 17, false);
    AtnSearch = action("AtnSearch", "查询", 3, false);
    AtnOptions = action("AtnOptions", "其它", 15, false);
    AtnFinish = action("AtnFinish", "完成", 19, false);
    AtnNext = action("AtnNext", "下一步", 20, false);
    actExit = NewImageAction(list, "actExit", tool ? "关闭" : "退出", QString(), -1, true);

    barMain = new QToolBar(form);
    barMain->setObjectName("main");
    barMain->setFixedHeight(26);
    barMain->setIconSize(QSize(16, 16));
    barMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barMain->setMovable(false);
    barMain->setFloatable(false);

    menuSearch = NewBarItem("menuSearch", "Search", 9, true);
    newreport = NewBarItem("newreport", "New Bill", 1, false);
    dxBarButton1 = NewBarItem("dxBarButton1", "Edit Bill", 2, false);
    if (tool) {
        SaveReport = NewBarItem("SaveReport", "Save Bill", 3, false);
        Cancle = NewBarItem("Cancle", "Cancel", 4, false);
        deletereport = NewBarItem("deletereport", "Delete Bill", 5, false);
        menuExit = NewBarItem("menuExit", QString(), 0, true);
        BindItemToAction(menuExit, actExit);
        exportItem = NewBarItem("export", QString(), -1, true);
        BindItemToAction(exportItem, Atnexport);
        SetBarOrder({newreport, dxBarButton1, SaveReport, Cancle, deletereport, menuExit});
    } else {
        actAddItem = NewBarItem("actAddItem", "Add Line", 7, true);
        actdeleteItem = NewBarItem("actdeleteItem", "删除子项", 8, true);
        SaveReport = NewBarItem("SaveReport", "Save", 3, true);
        Cancle = NewBarItem("Cancle", "Cancel", 4, false);
        deletereport = NewBarItem("deletereport", "Delete", 5, false);
        menuExit = NewBarItem("menuExit", QString(), -1, true);
        BindItemToAction(menuExit, ActClose);
        SetBarOrder({newreport, dxBarButton1, actAddItem, actdeleteItem, SaveReport, Cancle,
                     deletereport, menuExit});
    }
}

void StandardActions::SetBarOrder(const QList<QAction*>& items) {
    barMain->clear();
    barMain->addActions(items);
}
