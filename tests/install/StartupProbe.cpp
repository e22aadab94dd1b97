// Runs the program's own start-up from wherever this executable is placed (the install test
// copies it beside an installed solvane) and then acts on the units as the units screen does:
//   solvane-startup-probe save NAME   adds the unit NAME and saves it
//   solvane-startup-probe find NAME   exit 0 when the unit NAME is there, 1 when not
// Prints the database the start-up opened. A message the start-up shows goes to standard
// error and ends the probe with exit code 2 (nobody is there to answer it).

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/MessageBox.h"
#include "app/UDMMain.h"
#include "shell/SolvaneApplication.h"
#include "store/UDMUnit.h"

namespace {

class StderrMessages : public MessageBoxService {
public:
    MsgResult Show(const MessageRequest& request) override {
        std::cerr << "message: " << request.text << std::endl;
        std::exit(2);
    }
};

bool HasUnit(const std::string& name) {
    for (DMUnit->dtMaster.First(); !DMUnit->dtMaster.Eof(); DMUnit->dtMaster.Next())
        if (DMUnit->dtMaster.FieldByName("unitname").AsString() == name) return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: solvane-startup-probe save|find NAME" << std::endl;
        return 3;
    }
    const std::string mode = argv[1], name = argv[2];
    StderrMessages messages;  // outlives the application, which may still ask when it ends
    SolvaneApplication app(argc, argv);
    SetMessageBoxService(&messages);
    if (!app.StartUp()) return 2;
    std::cout << "database " << DMMain->Layout().databaseFile << std::endl;
    if (mode == "save") {
        DMUnit->NewRecord();
        DMUnit->dtMaster.FieldByName("unitname").SetAsString(name);
        DMUnit->SaveRecord();
        return 0;
    }
    return HasUnit(name) ? 0 : 1;
}
