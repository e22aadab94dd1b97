#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <QShortcut>
#include <cstdlib>
#include <memory>

#include <QMdiArea>
#include <QRadioButton>
#include <cstdint>

#include "app/UDMMain.h"
#include "platform/GlobalHotKey.h"
#include "shell/FormBase.h"
#include "panel/UFrmControlPanel.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestInstallation.h"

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

// Another program, in a process of its own, whose window holds the keyboard focus and reports
// every key it receives.
class KeyWitness {
public:
    ~KeyWitness() {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool Start() {
        m_process.start(KEY_WITNESS, QStringList());
        QString line;
        if (!ReadLine(line) || !line.startsWith("window ")) return false;
        m_window = line.mid(7).toULongLong();
        return true;
    }

    // Gives the witness's window the input focus and checks that the server moved it there.
    bool TakeFocus() {
        const QString id = QString::number(m_window);
        if (QProcess::execute("xdotool", {"windowfocus", "--sync", id}) != 0) return false;
        QProcess focus;
        focus.start("xdotool", {"getwindowfocus"});
        focus.waitForFinished();
        return QString::fromLatin1(focus.readAllStandardOutput()).trimmed() == id;
    }

    // The keys received until the given one (included); false if it never came.
    bool KeysUntil(const QString& last, QStringList& keys) {
        QString line;
        while (ReadLine(line)) {
            if (!line.startsWith("key ")) continue;
            keys << line.mid(4);
            if (keys.back() == last) return true;
        }
        return false;
    }

private:
    bool ReadLine(QString& line) {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(5000)) return false;
        line = QString::fromLatin1(m_process.readLine()).trimmed();
        return true;
    }

    QProcess m_process;
    unsigned long long m_window = 0;
};

// The states of NumLock and CapsLock, read from the server and toggled with xdotool.
class LockKeys {
public:
    LockKeys() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~LockKeys() { xcb_disconnect(m_connection); }

    bool Set(bool numLock, bool capsLock) {
        if (NumLockOn() != numLock) QProcess::execute("xdotool", {"key", "Num_Lock"});
        if (CapsLockOn() != capsLock) QProcess::execute("xdotool", {"key", "Caps_Lock"});
        return NumLockOn() == numLock && CapsLockOn() == capsLock;
    }

private:
    std::uint16_t Modifiers() {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, root), nullptr);
        const std::uint16_t mask = reply ? reply->mask : 0;
        std::free(reply);
        return mask;
    }
    bool CapsLockOn() { return Modifiers() & XCB_MOD_MASK_LOCK; }
    // NumLock is the modifier the server maps the Num_Lock key to (Mod2 on a usual keyboard).
    bool NumLockOn() { return Modifiers() & XCB_MOD_MASK_2; }

    xcb_connection_t* m_connection;
};

}  // namespace

class GlobalHotKeyTest : public QObject {
    Q_OBJECT
private slots:
    void withoutX11AnApplicationShortcutStandsIn();
    void theApplicationShortcutWorksWhileTheOwnerIsHiddenAndGoesWithTheObject();
    void onX11F2ReachesThePanelNotTheFocusedProgramWhateverTheLockKeys_data();
    void onX11F2ReachesThePanelNotTheFocusedProgramWhateverTheLockKeys();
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

void GlobalHotKeyTest::onX11F2ReachesThePanelNotTheFocusedProgramWhateverTheLockKeys_data() {
    QTest::addColumn<bool>("numLock");
    QTest::addColumn<bool>("capsLock");
    QTest::newRow("no lock") << false << false;
    QTest::newRow("NumLock") << true << false;
    QTest::newRow("CapsLock") << false << true;
    QTest::newRow("NumLock and CapsLock") << true << true;
}

void GlobalHotKeyTest::onX11F2ReachesThePanelNotTheFocusedProgramWhateverTheLockKeys() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X11 display");
    QFETCH(bool, numLock);
    QFETCH(bool, capsLock);
    TestInstallation installation;
    TDMMain module(installation.Folder());
    DMMain = &module;
    module.OpenConnection();
    module.OpenReferenceModules();
    ScriptedMessageBoxes boxes;
    {
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto* panel = CreateForm<TFrmControlPanel>(&area);
        QVERIFY(panel->HotKey->IsSystemWide());
        panel->crRate2->setChecked(true);

        KeyWitness witness;
        QVERIFY(witness.Start());
        QVERIFY(witness.TakeFocus());
        LockKeys locks;
        QVERIFY(locks.Set(numLock, capsLock));

        for (int press = 0; press < 2; ++press) {
            panel->edTotalAH->clear();
            QCOMPARE(QProcess::execute("xdotool", {"key", "F2"}), 0);
            QTRY_COMPARE(panel->edTotalAH->text(), QString("10.0"));
            QCOMPARE(panel->edPanelWP->text(), QString("91.4"));
            // A key after F2 reaches the witness, so F2 would have arrived before it.
            QCOMPARE(QProcess::execute("xdotool", {"key", "x"}), 0);
            QStringList keys;
            QVERIFY(witness.KeysUntil("X", keys));
            QVERIFY2(!keys.contains("F2"), qPrintable(keys.join(' ')));
        }
        QVERIFY(boxes.Shown().empty());
        QVERIFY(locks.Set(false, false));
    }
    DMMain = nullptr;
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
