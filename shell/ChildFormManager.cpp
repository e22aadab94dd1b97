#include "shell/ChildFormManager.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/MessageBox.h"
#include "shell/ChartWindows.h"

int ChildFormManager::ChildWindowCount() const {
    return static_cast<int>(m_area->subWindowList().size());
}

QWidget* ChildFormManager::Find(const QMetaObject& windowClass) const {
    const auto isExactly = [&windowClass](const QWidget* w) {
        return w && w->metaObject() == &windowClass;
    };
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (isExactly(sub)) return sub;
        if (isExactly(sub->widget())) return sub->widget();
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (isExactly(window)) return window;
    return nullptr;
}

QWidget* ChildFormManager::Show(const QMetaObject& windowClass,
                                const std::function<QWidget*()>& create) {
    if (ChildWindowCount() > kMaxChildWindows)
        Messages().Show({"Korvex系列软件", "打开窗体过多，造成系统资源紧张，请关闭部分窗体。",
                         MsgButtons::Ok, MsgIcon::Information, 1});
    if (QWidget* window = Find(windowClass)) {
        Bring(window);
        return window;
    }
    return create();
}

void ChildFormManager::Bring(QWidget* window) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QWidget* frame = sub ? sub : window;
    if (frame->isMinimized())
        frame->showNormal();
    else if (frame->isHidden())
        frame->show();
    if (!window->isVisible()) window->show();
    frame->raise();
    if (sub) {
        m_area->setActiveSubWindow(sub);
    } else {
        frame->activateWindow();
    }
    window->setFocus();
}

QWidget* ChildFormManager::ShowChartWindow(const char* className) {
    const ChartWindowClass& chart = FindChartWindow(className);
    return Show(*chart.metaObject, [this, &chart] { return chart.create(m_owner); });
}
