// Qt's own texts (the standard buttons of the program's questions, the context menu of every
// field) speak Chinese, whatever language the desktop is in.
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <memory>

#include "app/MessageBox.h"
#include "shell/QtMessageBoxService.h"
#include "shell/QtTranslations.h"
#include "shell/ShellTestSupport.h"

namespace {

// The button texts of the question the program asks before it ends (OK / Cancel).
QStringList ExitQuestionButtons() {
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        for (QAbstractButton* button : box->buttons()) texts << button->text();
        box->reject();
    });
    QtMessageBoxService boxes;
    boxes.Show({"提示", "提示:是否确定退出?", MsgButtons::OkCancel, MsgIcon::Question, 2});
    texts.sort();
    return texts;
}

QStringList ContextMenuTexts() {
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text().section('\t', 0, 0);  // no shortcut
    return texts;
}

}  // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void standardTextsSpeakChinese_data() {
        QTest::addColumn<QString>("desktopLocale");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("copy");
        QTest::newRow("zh_CN") << "zh_CN" << QStringList{"取消", "确定"} << "复制(&C)";
        QTest::newRow("zh_TW") << "zh_TW" << QStringList{"取消", "確定"} << "複製(&C)";
        // The program speaks Chinese: an English or German desktop gets Chinese buttons too.
        QTest::newRow("en_US") << "en_US" << QStringList{"取消", "确定"} << "复制(&C)";
        QTest::newRow("de_DE") << "de_DE" << QStringList{"取消", "确定"} << "复制(&C)";
    }
    void standardTextsSpeakChinese() {
        QFETCH(QString, desktopLocale);
        QFETCH(QStringList, buttons);
        QFETCH(QString, copy);
        QTranslator translator;
        QVERIFY(LoadQtTranslation(translator, QLocale(desktopLocale)));
        QVERIFY(qApp->installTranslator(&translator));
        QCOMPARE(ExitQuestionButtons(), buttons);
        QVERIFY2(ContextMenuTexts().contains(copy), qPrintable(ContextMenuTexts().join(", ")));
        qApp->removeTranslator(&translator);
    }

    void theProgramInstallsTheTranslation() {
        // Under the test's own locale (C in CTest), as the program starts for any user.
        QCOMPARE(ExitQuestionButtons(), (QStringList{"取消", "确定"}));
    }
};

SOLVANE_QTEST_MAIN(QtTranslationsTest)
#include "QtTranslationsTest.moc"
