#include "support/TestInstallation.h"

#include <filesystem>

#include "store/DeliveredDatabase.h"

TestInstallation::TestInstallation() {
    std::filesystem::create_directories(Folder() + "data");
    CreateDeliveredDatabase(DatabasePath(), std::string(SOLVANE_SOURCE_DIR) + "/data");
    // The day-by-day records are a program file the build makes: linked, not copied.
    std::filesystem::create_symlink(SOLVANE_DAILY_ARCHIVE, Folder() + "data/dailyghi.bin");
}

void TestInstallation::WriteSettings(const std::string& text) const {
    WriteFile(Folder() + "settings.Ini", text);
}
