#pragma once

#include <string>

// The folder of the running executable, with its trailing '/'. Every run-time file
// (settings.Ini, data/tmpData.db, the templates, the help file) is found from here,
// never from the working folder.
std::string ExecutableFolder();
// The full path of the running executable's file.
std::string ExecutablePath();
