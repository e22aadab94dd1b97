#include "shell/SolvaneApplication.h"

#include "app/ExecutablePath.h"
#include "app/TextConversion.h"
#include "app/UDMMain.h"
#include "shell/ErrorMessage.h"
#include "shell/ImageLists.h"
#include "shell/QtTranslations.h"
#include "shell/UFrmMain.h"
#include "panel/SpinEdit.h"

namespace {

// Start-up failures that start-up goes on after are shown like every other error.
class MessageBoxReporter : public StartupReporter {
public:
    void ReportError(const std::string& text) override { ShowErrorMessage(text); }
};

}  // namespace

SolvaneApplication::SolvaneApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      m_previousMessageBoxes(SetMessageBoxService(&m_messageBoxes)),
      m_previousBusyCursor(SetBusyCursor(&m_busyCursor)),
      m_previousDocumentViewer(SetDocumentViewer(&m_documentViewer)) {
    setApplicationName("Solvane");
    // Lets the desktop match the windows with the menu entry and its icon.
    setDesktopFileName("cn.solvane.Solvane");
    if (LoadQtTranslation(m_qtTranslator, QLocale::system())) installTranslator(&m_qtTranslator);
    SetUserDecimalSeparator(SpinEdit::LocaleDecimalSeparator());
    setWindowIcon(MainWindowImage(kWindowImage));
}

SolvaneApplication::~SolvaneApplication() {
    ShutDown();
    SetDocumentViewer(m_previousDocumentViewer);
    SetBusyCursor(m_previousBusyCursor);
    SetMessageBoxService(m_previousMessageBoxes);
}

bool SolvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowErrorMessage(CurrentErrorText());
    }
    return false;
}

bool SolvaneApplication::StartUp() {
    RuntimeLayout layout;
    try {
        layout = FindRuntimeLayout(ExecutableFolder(), UserFoldersFromEnvironment());
    } catch (...) {
        ShowErrorMessage(CurrentErrorText());
        return false;
    }
    return StartUp(layout);
}

bool SolvaneApplication::StartUp(const std::string& executableFolder) {
    return StartUp(RuntimeLayout::BesideFolder(executableFolder));
}

bool SolvaneApplication::StartUp(const RuntimeLayout& layout) {
    DMMain = new TDMMain(layout);
    MessageBoxReporter reporter;
    DMMain->DataModuleCreate(reporter);
    try {
        DMMain->OpenReferenceModules();
        FrmMain = new TFrmMain;
    } catch (...) {
        ShowErrorMessage(CurrentErrorText());
        return false;
    }
    return true;
}

void SolvaneApplication::ShutDown() {
    delete FrmMain;
    FrmMain = nullptr;
    delete DMMain;
    DMMain = nullptr;
}
