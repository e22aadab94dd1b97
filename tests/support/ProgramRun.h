#pragma once

#include <string>
#include <vector>

// A program's run: its exit code and what it wrote on its two output streams.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with an argument list (no shell), waiting for it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args);
