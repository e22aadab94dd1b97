#pragma once

#include <string>

#include "support/TempFolder.h"

// A temporary folder laid out like the program's own: data/tmpData.db freshly delivered, the
// day-by-day records data/dailyghi.bin and,
// when a test writes one, settings.Ini. Tests hand Folder() to TDMMain as the executable's folder.
class TestInstallation {
public:
    TestInstallation();

    const std::string& Folder() const { return m_dir.Path(); }
    std::string DatabasePath() const { return Folder() + "data/tmpData.db"; }
    void WriteSettings(const std::string& text) const;

private:
    TempFolder m_dir;
};
