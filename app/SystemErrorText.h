#pragma once

#include <string>
#include <system_error>

// What a failed system call met (an errno value), in the user's words: the messages of the
// program, its tools and the coefficient server say it in Chinese ("磁盘已满"), never in the C
// library's English. An uncommon cause keeps its number.
std::string SystemErrorText(int error);
// The same for an error code of the standard library's file functions.
std::string SystemErrorText(const std::error_code& error);
