#pragma once

#include <QApplication>
#include <QTranslator>
#include <string>

#include "app/RuntimeLayout.h"

#include "platform/QtBusyCursor.h"
#include "platform/QtDocumentViewer.h"
#include "shell/QtMessageBoxService.h"

// The application object: title and help file, Qt's own texts in Chinese, the message-box
// service, the busy cursor and the document viewer of the spreadsheet exports, the default error
// handler, and the owner of the main data module (DMMain) and the main window (FrmMain).
class SolvaneApplication : public QApplication {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Solvane - 光电系统设计";
    // A bare file name, found in the program's folder (beside the executable or installed).
    static constexpr const char* kHelpFile = "帮助.chm";
    // The sun of the quick calculation panel, in the main window's image list.
    static constexpr int kWindowImage = 9;

    SolvaneApplication(int& argc, char** argv);
    ~SolvaneApplication() override;

    // The default error handler: an error that reaches the event loop is shown with its text
    // and the loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    // The start-up after the application object, in this order: DMMain is created and its
    // creation handler runs (a failure there is shown and start-up goes on); the reference data
    // modules are opened; the main window FrmMain is created. A failure of the last two is
    // shown and answered with false: the program then ends with exit code 1.
    bool StartUp(const RuntimeLayout& layout);
    // Everything beside the given folder (tests, a portable layout).
    bool StartUp(const std::string& executableFolder);
    // The layout of the running executable: beside it, or installed with the user's own data.
    bool StartUp();
    // Frees FrmMain, then DMMain (with the reference data modules).
    void ShutDown();

private:
    QTranslator m_qtTranslator;
    QtMessageBoxService m_messageBoxes;
    MessageBoxService* m_previousMessageBoxes;
    QtBusyCursor m_busyCursor;
    BusyCursor* m_previousBusyCursor;
    QtDocumentViewer m_documentViewer;
    DocumentViewer* m_previousDocumentViewer;
};
