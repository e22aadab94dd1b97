// The system control screen, the options dialog, the log viewer and the about box.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <filesystem>

#include "ShellTestSupport.h"
#include "app/UDMMain.h"
#include "shell/ClickLabel.h"
#include "shell/UAbout.h"
#include "shell/UFrmLog.h"
#include "shell/UFrmSetup.h"
#include "shell/UFrmStartSet.h"
#include "support/RecordingDesktop.h"
#include "support/TempFolder.h"

// Opens the shell's system screens one after another and compares their captions, defaults,
// geometry and reactions to clicks with fixed values. Qt Test calls init before and cleanup after
// every test function and data row, so no window survives into the next one. The two MDI screens
// are created inside m_area, which owns them, while the options dialog and the about box live in
// local variables. Tests that check a position hold a FixedScreenSize first, because the expected
// coordinates are worked out from a 1024 x 768 display.
class SystemScreensTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QMdiArea> m_area;

private slots:
    void init() {
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1000, 700);
        m_area->show();
    }

    void cleanup() {
        // The area goes first and takes its child windows with it. Deletions that closed windows
        // have posted are then run by hand, since no event loop does it between two tests.
        m_area.reset();
        RunDeferredDeletes();
    }

    void systemControlOpensWithItsDefaults() {
        FixedScreenSize screen(QSize(1024, 768));
        auto* form = CreateForm<TFrmStartSet>(m_area.get());
        QCOMPARE(form->windowTitle(), QString("System Control"));
        // isHidden tells whether the bar itself was hidden, whatever the state of its parents, so
        // the check does not depend on the form being on screen.
        QVERIFY(form->findChild<QToolBar*>("main")->isHidden());
        QCOMPARE(form->cbLocalDBType->currentText(), QString("SQLite"));
        QCOMPARE(form->cbLocalDBType->count(), 3);
        QVERIFY(!form->cbLocalDBType->isEditable());
        QCOMPARE(form->cbremoteDBType->currentText(), QString("SQLSERVER"));
        QCOMPARE(form->editSAPClient->text(), QString("800"));
        QCOMPARE(form->editSAPLang->text(), QString("zh"));
        for (QLineEdit* readOnly :
             {form->editSAPHost, form->editSAPClient, form->editSAPLang, form->editRemoteHost})
            QVERIFY(readOnly->isReadOnly());
        for (QLineEdit* password :
             {form->editLocalPassword, form->editSAPPassword, form->editRemotePassword})
            QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(form->editLocalPath->width(), 273);
        QCOMPARE(form->cbLocalDBType->width(), 105);
        QVERIFY(form->cblogshow->isChecked());
        QVERIFY(form->cblogfile->isChecked());
        QVERIFY(form->btOpen->isHidden());
        QVERIFY(form->btSaveProfile->isHidden());
        QCOMPARE(form->btStart->text(), QString("启  动"));

        // The family rule at 694 x 540, then 20 further left.
        QCOMPARE(form->Frame()->geometry(),
                 QRect((1024 - 794) / 2 - 20, 384 - 690 * 5 / 8, 794, 690));

        // Twelve letters are typed and the field keeps the first ten, so the limit acts on
        // keyboard input.
        QTest::keyClicks(form->editClientID, "ABCDEFGHIJKL");
        QCOMPARE(form->editClientID->text(), QString("ABCDEFGHIJ"));
    }

    void logSwitchesSetTheMainModuleFlagsOnly() {
        TempFolder folder;
        TDMMain module(folder.Path());
        DMMain = &module;
        // A scope guard: a failing QCOMPARE or QVERIFY returns at once, and the global pointer
        // must still be cleared. As it is declared after module, it runs before module is
        // destroyed, so DMMain does not dangle.
        const std::unique_ptr<TDMMain*, void (*)(TDMMain**)> reset(
            &DMMain, [](TDMMain** m) { *m = nullptr; });
        auto* form = CreateForm<TFrmStartSet>(m_area.get());
        const auto click = [](QCheckBox* box) {
            // Clicks near the left edge, on the indicator. A check box reacts just on its
            // indicator and text, so the default click in the middle of a wide box could miss.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        };
        // Both boxes start checked, so the first click switches a flag off. The other flag is
        // compared as well, to show that the two are independent.
        click(form->cblogshow);
        QVERIFY(!module.IsLogShow);
        QVERIFY(module.IsLogFile);
        click(form->cblogshow);
        QVERIFY(module.IsLogShow);
        click(form->cblogfile);
        QVERIFY(!module.IsLogFile);
        // The clicks change the flags in memory and write no settings file.
        QVERIFY(!std::filesystem::exists(folder.File("settings.Ini")));
    }

    void logViewer() {
        FixedScreenSize screen(QSize(1024, 768));
        auto* log = CreateForm<TFrmLog>(m_area.get());
        QCOMPARE(log->windowTitle(), QString("Recorded Logs"));
        QVERIFY(log->findChild<QToolBar*>("main")->isHidden());
        QCOMPARE(log->memoLog->toPlainText(), QString());
        // Lets pending resize and layout events run before the memo's geometry is compared with
        // the form's.
        QCoreApplication::processEvents();
        QCOMPARE(log->memoLog->geometry(), log->rect());  // it fills the window
        // The family rule at the outer height 520, then 10 right and 40 down.
        const QRect frame = log->Frame()->geometry();
        // 520 + 150 = 670. The top is then 384 - 418 + 40 = 6. The width is taken from the frame
        // itself, so just the centring and the shift of 10 are checked for the left edge.
        QCOMPARE(frame.height(), 670);
        QCOMPARE(frame.left(), (1024 - frame.width()) / 2 + 10);
        QCOMPARE(frame.top(), 384 - 670 * 5 / 8 + 40);
    }

    void optionsDialog_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Ok") << true;
        QTest::newRow("Cancel") << false;
    }

    void optionsDialog() {
        QFETCH(bool, ok);
        TFrmSetup dialog;
        QCOMPARE(dialog.windowTitle(), QString("Options..."));
        QCOMPARE(dialog.PageControl1->tabText(0), QString("SMTP"));
        for (QLineEdit* field :
             {dialog.editSMTPServer, dialog.cxMaskEdit1, dialog.cxTextEdit1, dialog.cxTextEdit2})
            QCOMPARE(field->text(), QString());
        QCOMPARE(dialog.cxTextEdit2->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.isAuthorization->text(), QString("SMTP服务器需要身份验证"));
        QVERIFY(!dialog.isAuthorization->isChecked());
        dialog.show();
        // The dialog is shown without exec(), so the click is handled within this call and the
        // result can be read on the next lines.
        QTest::mouseClick(ok ? dialog.btOk : dialog.btCancle, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    }

    void aboutBox() {
        FixedScreenSize screen(QSize(1024, 768));
        RecordingDesktop desktop;
        // Created without an owner, so the unique_ptr is what deletes it.
        std::unique_ptr<TFrmAbout> about(CreateForm<TFrmAbout>(nullptr));
        QCOMPARE(about->windowTitle(), QString("关于"));
        QCOMPARE(about->size(), QSize(462, 340));
        const Qt::WindowFlags flags = about->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Placed without enlargement.
        QCOMPARE(about->pos(), QPoint((1024 - 462) / 2, 384 - 340 * 5 / 8));
        // This test program carries the version record 0.9.12.0.
        QCOMPARE(about->lbVersion->text(), QString("版本 Alpha 0.9.12.0"));
        QCOMPARE(about->lbVersion->pos(), QPoint(25, 215));
        QCOMPARE(about->cxLabel1->text(), QString("Solvane - 光电系统设计软件"));
        QCOMPARE(about->cxLabel1->font().pixelSize(), 21);  // cell height 24
        // The caption must end before the address label begins, so that the two do not overlap
        // with the font in use.
        QVERIFY(about->cxLabel3->geometry().right() < about->lbURL->x());
        QVERIFY(about->cxLabel1->font().bold());
        QCOMPARE(about->cxLabel3->text(), QString("软件更新地址："));
        QCOMPARE(about->Image1->geometry(), QRect(30, 8, 401, 97));
        QCOMPARE(about->Image2->geometry(), QRect(30, 104, 401, 60));
        QVERIFY(!about->Image1->pixmap().isNull());
        QVERIFY(!about->Image2->pixmap().isNull());
        QCOMPARE(about->cxbClose->geometry(), QRect(197, 306, 75, 25));
        QCOMPARE(about->cxbClose->text(), QString("关 闭"));
        QCOMPARE(about->lbURL->pos(), QPoint(119, 279));
        QVERIFY(about->lbURL->font().underline());

        // Shown before the clicks, so that the last check sees the window go from visible to
        // hidden.
        about->show();
        QTest::mouseClick(about->Image1, Qt::LeftButton);
        QTest::mouseClick(about->Image2, Qt::LeftButton);
        QTest::mouseClick(about->lbURL, Qt::LeftButton);
        // The count comes first: a mismatch leaves the test before the entries are indexed.
        QCOMPARE(desktop.Opened().size(), 3u);
        QCOMPARE(desktop.Opened()[0], QUrl("http://www.solvane.cn/forum/"));
        QCOMPARE(desktop.Opened()[1], QUrl("http://www.solvane.cn/"));
        QCOMPARE(desktop.Opened()[2], QUrl("http://www.solvane.cn/forum/update.php"));
        // Ties the address the user reads to the one that is opened, so that neither can be
        // changed alone.
        QCOMPARE(desktop.Opened()[2].toString(), about->lbURL->text());

        QTest::mouseClick(about->cxbClose, Qt::LeftButton);
        QVERIFY(!about->isVisible());
    }
};

// The .moc file is included after the main function because the Q_OBJECT class is defined in a
// .cpp file and its meta-object code has to see that definition.
SOLVANE_QTEST_MAIN(SystemScreensTest)
#include "SystemScreensTest.moc"
