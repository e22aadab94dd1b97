#pragma once

#include <ctime>
#include <string>

// The folder for the user's documents, created when missing: $SOLVANE_DOCUMENTS_DIR when set
// (tests), else XDG_DOCUMENTS_DIR of the user's user-dirs.dirs, else $HOME/Documents.
std::string UserDocumentsFolder();

// Creates a new empty file in folder named "<stem> <yyyy-mm-dd hh-mm-ss><extension>" from the
// local time `when`, or "... (2)<extension>", "... (3)..." when that name is taken, and answers
// its path. The name is claimed atomically (O_EXCL): an existing file is never reused.
std::string CreateFreshFile(const std::string& folder, const std::string& stem,
                            const std::string& extension, std::time_t when);
