#pragma once

#include <cstdint>
#include <string>

std::int32_t StrToInt(const std::string& text);
long double StrToFloat(const std::string& text, char decimalSeparator);
bool StrToBool(const std::string& text);
