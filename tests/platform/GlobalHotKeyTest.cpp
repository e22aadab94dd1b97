#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <QShortcut>
#include <cstdlib>
#include <memory>

#include "platform/GlobalHotKey.h"

namespace {

// A second X client, as another program on the desktop would be.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(m_connection); }

    // Grabs F2 with any modifiers; answers whether the server allowed it.
    bool GrabF2() {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0xFFBF);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, root, XCB_MOD_MASK_ANY, code,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t* m_connection;
};

void PressF2WithXdotool() { QCOMPARE(QProcess::execute("xdotool", {"key", "F2"}), 0); }

}  // namespace

class GlobalHotKeyTest : public QObject {
    Q_OBJECT
private slots:
    void withoutX11AnApplicationShortcutStandsIn();
    void theApplicationShortcutWorksWhileTheOwnerIsHiddenAndGoesWithTheObject();
    void onX11F2ReachesTheOwnerWhicheverWindowHasTheFocus();
    void aGrabHeldByAnotherProgramFallsBackSilently();
    void theGrabIsReleasedWithTheObject();
};

void GlobalHotKeyTest::withoutX11AnApplicationShortcutStandsIn() {
    if (QGuiApplication::platformName() == "xcb") QSKIP("runs on the offscreen platform");
    QWidget owner;
    owner.show();
    GlobalHotKey hotKey(&owner);
    QVERIFY(!hotKey.IsSystemWide());
    QSignalSpy spy(&hotKey, &GlobalHotKey::activated);
    QLineEdit other;  // another window of the program has the focus
    other.show();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    QTest::keyClick(&other, Qt::Key_F2);
    QCOMPARE(spy.count(), 1);
}

void GlobalHotKeyTest::theApplicationShortcutWorksWhileTheOwnerIsHiddenAndGoesWithTheObject() {
    if (QGuiApplication::platformName() == "xcb") QSKIP("runs on the offscreen platform");
    QWidget window;  // a main window with a minimised child window in it
    auto* owner = new QWidget(&window);
    window.show();
    owner->hide();
    QApplication::setActiveWindow(&window);
    auto hotKey = std::make_unique<GlobalHotKey>(owner);
    QSignalSpy spy(hotKey.get(), &GlobalHotKey::activated);
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(spy.count(), 1);
    hotKey.reset();
    QVERIFY(window.findChildren<QShortcut*>().isEmpty());
}

void GlobalHotKeyTest::onX11F2ReachesTheOwnerWhicheverWindowHasTheFocus() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X11 display");
    QWidget owner;
    owner.show();
    GlobalHotKey hotKey(&owner);
    QVERIFY(hotKey.IsSystemWide());
    QSignalSpy spy(&hotKey, &GlobalHotKey::activated);
    QLineEdit other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QProcess::execute("xdotool", {"windowfocus", QString::number(other.winId())});
    PressF2WithXdotool();
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(other.text().isEmpty());
}

void GlobalHotKeyTest::aGrabHeldByAnotherProgramFallsBackSilently() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X11 display");
    OtherClient other;
    QVERIFY(other.GrabF2());
    QWidget owner;
    GlobalHotKey hotKey(&owner);
    QVERIFY(!hotKey.IsSystemWide());
}

void GlobalHotKeyTest::theGrabIsReleasedWithTheObject() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X11 display");
    QWidget owner;
    {
        GlobalHotKey hotKey(&owner);
        QVERIFY(hotKey.IsSystemWide());
        OtherClient other;
        QVERIFY(!other.GrabF2());
    }
    OtherClient other;
    QVERIFY(other.GrabF2());
}

QTEST_MAIN(GlobalHotKeyTest)
#include "GlobalHotKeyTest.moc"
