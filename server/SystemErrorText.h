#pragma once

#include <string>

// The cause of a failed system call (an errno value) in the program's words, for messages that
// are read by people who run the server: "磁盘已满", not the C library's English text.
std::string SystemErrorText(int error);
