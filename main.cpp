#include "shell/SolvaneApplication.h"
#include "shell/UFrmMain.h"

// Start-up: the program's files beside the executable or in its installation, with the user's
// own database and settings where the installation is read-only; the application object (title,
// help file, message boxes, default error handler); the main data module with its connection and
// settings; the reference data modules; the main window, shown maximised; then the event loop until
// the main window is closed.
int main(int argc, char* argv[]) {
    SolvaneApplication app(argc, argv);
    if (!app.StartUp()) return 1;
    FrmMain->showMaximized();
    app.exec();
    return 0;
}
