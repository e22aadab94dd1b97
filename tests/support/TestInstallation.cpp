#include "support/TestInstallation.h"

#include <filesystem>

#include "store/DeliveredDatabase.h"

TestInstallation::TestInstallation() {
    std::filesystem::create_directories(Folder() + "data");
    CreateDeliveredDatabase(DatabasePath(), std::string(SOLVANE_SOURCE_DIR) + "/data");
}

void TestInstallation::WriteSettings(const std::string& text) const {
    WriteFile(Folder() + "settings.Ini", text);
}
