// What the window system shows as the titles of the program's message boxes and dialogs: their
// captions exactly, nothing appended.
#include <xcb/xcb.h>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "app/MessageBox.h"
#include "shell/ShellTestSupport.h"
#include "shell/UAbout.h"

namespace {

// The title another X client reads from a window (_NET_WM_NAME, UTF-8).
QString TitleOnTheServer(WId window) {
    // Opens a second connection to the default display, apart from Qt's own, so the answer comes
    // from the X server and not from what Qt remembers.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const auto atom = [connection](const char* name) {
        // Each lookup waits for the server's reply, which the caller must free. A missing reply
        // gives XCB_ATOM_NONE.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return value;
    };
    // The length 1024 counts 32-bit units, so up to 4096 bytes are read. If the property is unset
    // or of another type, the value is empty and so is the title.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, static_cast<xcb_window_t>(window),
                                                atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
                               nullptr);
    QString title;
    if (reply)
        title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
    std::free(reply);
    xcb_disconnect(connection);
    return title;
}

}  // namespace

class WindowTitleTest : public QObject {
    Q_OBJECT

private slots:
    void messageBoxShowsItsCaption() {
        // Other platforms, such as offscreen, have no X window whose property could be read.
        if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X11 display");
        QString title;
        // The box is modal: it is read and answered from the event loop it runs.
        QTimer::singleShot(0, [&title] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            QTest::qWaitForWindowExposed(box);
            // Qt sends the title over its own connection, so it may reach the server later than
            // this query. The title is therefore read again until it is there or the wait times
            // out.
            QTest::qWaitFor([&] {
                title = TitleOnTheServer(box->winId());
                return !title.isEmpty();
            });
            // Runs even when no title was found, because Show() returns just when the box is
            // answered and the test would otherwise hang.
            static_cast<QMessageBox*>(box)->accept();
        });
        Messages().Show({"提示", "文字", MsgButtons::Ok, MsgIcon::None, 1});
        QCOMPARE(title, QString("提示"));
    }

    void dialogShowsItsCaption() {
        if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X11 display");
        TFrmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(!about.windowTitle().isEmpty());
        // This window is not modal, so the test function can poll the server itself, for the same
        // reason of timing as above.
        QTRY_COMPARE(TitleOnTheServer(about.winId()), about.windowTitle());
    }
};

SOLVANE_QTEST_MAIN(WindowTitleTest)
#include "WindowTitleTest.moc"
