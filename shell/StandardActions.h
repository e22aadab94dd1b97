#pragma once

#include <QList>
#include <QString>

class QAction;
class QObject;
class QToolBar;
class QWidget;

// Which variant of the standard actions and tool bar a family carries.
enum class ActionFamily { Document, ToolWindow };

// The standard action list ("ActionList", 22 actions) and the standard tool bar "main" of the
// document and tool-window families. A concrete screen attaches its handlers to the actions and
// items by name and sets their captions and visibility; an item bound to an action takes
// caption, hint, image, visibility and behaviour from it. A hint is an action's status tip and
// tool tip; its image index is kept in the property "imageIndex".
class StandardActions {
public:
    QAction* ActNew = nullptr;
    QAction* AtnEdit = nullptr;
    QAction* AtnDelete = nullptr;
    QAction* AtnchildAdd = nullptr;
    QAction* AtnchildDel = nullptr;
    QAction* AtnSave = nullptr;
    QAction* actCancle = nullptr;
    QAction* AtnFresh = nullptr;
    QAction* ActInAccount = nullptr;
    QAction* AtnPrint = nullptr;
    QAction* AtnPreview = nullptr;
    QAction* Atnexport = nullptr;
    QAction* AtnImport = nullptr;
    QAction* ActClose = nullptr;
    QAction* ActOpen = nullptr;
    QAction* AtnAudit = nullptr;
    QAction* ActCopy = nullptr;
    QAction* AtnSearch = nullptr;
    QAction* AtnOptions = nullptr;
    QAction* AtnFinish = nullptr;
    QAction* AtnNext = nullptr;
    QAction* actExit = nullptr;

    // The bar "main" and its items. actAddItem and actdeleteItem exist in the document family
    // only; exportItem (objectName "export") in the tool-window and master/detail families.
    QToolBar* barMain = nullptr;
    QAction* menuSearch = nullptr;
    QAction* newreport = nullptr;
    QAction* dxBarButton1 = nullptr;
    QAction* actAddItem = nullptr;
    QAction* actdeleteItem = nullptr;
    QAction* SaveReport = nullptr;
    QAction* Cancle = nullptr;
    QAction* deletereport = nullptr;
    QAction* menuExit = nullptr;
    QAction* exportItem = nullptr;

    // The 22 actions in their order.
    QList<QAction*> ActionList() const;

protected:
    // Makes the actions (children of an object "ActionList" of the form), the items and the bar.
    void BuildStandardActions(QWidget* form, ActionFamily family);
    // Puts these items on the bar in this order; every other item leaves it.
    void SetBarOrder(const QList<QAction*>& items);
    // A bar item (child of the bar) that is no action's; its hint equals its caption.
    QAction* NewBarItem(const char* name, const QString& caption, int image, bool visible);
};

// Sets an action's caption and its hint together (hint equal to the caption).
void SetCaptionAndHint(QAction* action, const QString& caption);
// Makes an action with a caption, a hint (empty: none), an image of the family image list
// (-1: none) and its visibility.
QAction* NewImageAction(QObject* parent, const char* name, const QString& caption,
                        const QString& hint, int image, bool visible);
// Binds a bar item to an action: the item follows the action's caption and hint (unless
// keepCaption), image (unless the action has none), visibility and enabled state, and
// triggering the item executes the action.
void BindItemToAction(QAction* item, QAction* action, bool keepCaption = false);
