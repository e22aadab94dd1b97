#pragma once

#include <QAbstractItemModel>
#include <QAction>
#include <QStringList>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <memory>
#include <string>

#include "../shell/ShellTestSupport.h"
#include "shell/StandardActions.h"
#include "shell/UFrmMain.h"
#include "store/Sqlite.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestInstallation.h"

// The program started as start-up starts it, on a fresh installation whose database a test may
// change first, with the main window shown and every message box scripted. Shut down at the end.
class RunningProgram {
public:
    explicit RunningProgram(const std::string& sqlBeforeStart = {}) {
        if (!sqlBeforeStart.empty()) Sql(sqlBeforeStart);
        m_started = static_cast<SolvaneApplication*>(qApp)->StartUp(m_installation.Folder());
        if (m_started) FrmMain->show();
    }
    ~RunningProgram() {
        static_cast<SolvaneApplication*>(qApp)->ShutDown();
        RunDeferredDeletes();
    }

    bool Started() const { return m_started; }
    ScriptedMessageBoxes& Boxes() { return m_boxes; }

    void Sql(const std::string& sql) const {
        SqliteConnection::Open(m_installation.DatabasePath())->Execute(sql);
    }
    // The first column of a query's rows, as text.
    QStringList Query(const std::string& sql) const {
        auto connection = SqliteConnection::Open(m_installation.DatabasePath());
        SqliteStatement select(*connection, sql);
        QStringList values;
        while (select.Step()) values << QString::fromStdString(std::string(select.ColumnText(0)));
        return values;
    }

    // Opens a screen through its menu item, as the user does; nullptr when none opened.
    template <class T>
    T* Open(QAction* menuItem) const {
        menuItem->trigger();
        return qobject_cast<T*>(FrmMain->ChildForms().Find(T::staticMetaObject));
    }

private:
    TestInstallation m_installation;
    ScriptedMessageBoxes m_boxes;
    bool m_started = false;
};

// The captions of the items a screen's tool bar shows, left to right.
inline QStringList VisibleBarItems(const StandardActions& form) {
    QStringList captions;
    for (const QAction* item : form.barMain->actions())
        if (item->isVisible()) captions << item->text();
    return captions;
}

// Clicks a tool-bar item with the mouse: an error of its handler reaches the default error
// handler as it does for the user.
inline void ClickBarItem(const StandardActions& form, QAction* item) {
    QWidget* button = form.barMain->widgetForAction(item);
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types text into a widget key by key, also characters no key of a Latin keyboard carries.
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Walks a city tree whose columns 0 and 1 hold location_id and parent_id: every top-level row
// has parent_id -1 and every other row hangs below the row whose location_id is its parent_id.
// Counts the rows and calls visit for each with its index and its parent's index.
inline void WalkCityTree(const QAbstractItemModel& model, int& rows,
                         const std::function<void(const QModelIndex&, const QModelIndex&)>& visit,
                         const QModelIndex& parent = {}) {
    const QString parentKey = parent.isValid() ? parent.siblingAtColumn(0).data().toString() : "-1";
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex row = model.index(r, 0, parent);
        QCOMPARE(row.siblingAtColumn(1).data().toString(), parentKey);
        ++rows;
        if (visit) visit(row, parent);
        WalkCityTree(model, rows, visit, row);
        if (QTest::currentTestFailed()) return;
    }
}

// The row of a city tree whose column holds the text, and the text of its parent in that column.
inline std::pair<QModelIndex, QString> FindCity(const QAbstractItemModel& model, int column,
                                                const QString& name) {
    std::pair<QModelIndex, QString> found;
    int rows = 0;
    WalkCityTree(model, rows, [&](const QModelIndex& row, const QModelIndex& parent) {
        if (row.siblingAtColumn(column).data().toString() == name && !found.first.isValid())
            found = {row, parent.siblingAtColumn(column).data().toString()};
    });
    return found;
}
