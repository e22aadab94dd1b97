#pragma once

#include <QMetaObject>
#include <functional>

#include "shell/FormBase.h"

class QMdiArea;
class QWidget;

// The child-window manager: at most one window of each screen class. It keeps no list of its
// own; the application's windows (top-level windows and the child windows of the area) are the
// registry. A request for a class finds the first window whose class is exactly that class (a
// subclass does not match) and restores, shows, raises and focuses it; without one it creates a
// new window owned by the owner. Above kMaxChildWindows child windows every request first tells
// the user that too many windows are open, then is served all the same.
class ChildFormManager {
public:
    static constexpr int kMaxChildWindows = 30;

    ChildFormManager(QWidget* owner, QMdiArea* area) : m_owner(owner), m_area(area) {}

    template <class T>
    T* ShowChildForm() {
        return static_cast<T*>(
            Show(T::staticMetaObject, [this] { return CreateForm<T>(m_owner); }));
    }

    // The same for a chart window, by its class name (see shell/ChartWindows.h).
    QWidget* ShowChartWindow(const char* className);

    // The window of exactly this class, or nullptr.
    QWidget* Find(const QMetaObject& windowClass) const;
    int ChildWindowCount() const;

private:
    QWidget* Show(const QMetaObject& windowClass, const std::function<QWidget*()>& create);
    void Bring(QWidget* window);

    QWidget* m_owner;
    QMdiArea* m_area;
};
