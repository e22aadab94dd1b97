#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <vector>

class QWidget;

// F2 without modifiers for the whole desktop. On X11 the key is grabbed on the root window for
// every combination of the lock keys, so it reaches the program whichever window has the focus;
// where the grab is refused (another program holds F2) or there is no X11, an application-wide
// F2 shortcut stands in. The registration lives and dies with the object.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit GlobalHotKey(QWidget* owner);
    ~GlobalHotKey() override;

    // Whether F2 is grabbed for the whole desktop (false: only while the program has the focus).
    bool IsSystemWide() const { return m_grabbed; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void activated();

private:
    bool GrabOnX11();
    void UngrabOnX11();

    bool m_grabbed = false;
    unsigned m_keycode = 0;
    unsigned m_lockMasks = 0;  // Lock, NumLock and ScrollLock as the server maps them
    std::vector<unsigned> m_grabbedModifiers;
    QPointer<QShortcut> m_fallback;  // owned by the owner's window, removed with this object
};
