#include "app/ExecutablePath.h"
#include "shell/SolvaneApplication.h"
#include "shell/UFrmMain.h"

// Start-up: the application object (title, help file, message boxes, default error handler);
// the main data module with its connection and settings; the reference data modules; the main
// window, shown maximised; then the event loop until the main window is closed.
int main(int argc, char* argv[]) {
    SolvaneApplication app(argc, argv);
    if (!app.StartUp(ExecutableFolder())) return 1;
    FrmMain->showMaximized();
    app.exec();
    return 0;
}
