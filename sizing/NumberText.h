#pragma once

#include <string>

// The fixed-decimal text of every sizing result and of the exported kilowatts.
//
// The value is first written with 18 significant digits (rounded to nearest); that digit
// string is then cut after the last digit to show: the given decimals, or the 10th
// significant digit if that comes first. A first dropped digit of 5 or more rounds the kept
// digits up in magnitude, so ties go away from zero (10.25 -> "10.3", -10.25 -> "-10.3").
// The text is an optional minus sign, the integer digits (at least one, no grouping), the
// decimal separator and exactly `decimals` decimals padded with zeros (none and no separator
// for 0 decimals). A value that rounds to zero is written without a sign.
//
// A value with more than 10 integer digits (after that rounding) is written in scientific
// notation instead: the 10 significant digits with trailing zeros dropped, the separator after
// the first digit when more digits follow, then 'E', the exponent's sign and at least two
// exponent digits: 12345678901.0 -> "1.23456789E+10", 1e15 -> "1E+15".
// Infinities and NaN are written "INF", "-INF" and "NAN".
//
// `decimals` is clamped to 0..18.
std::string FormatFixed(long double value, int decimals, char decimalSeparator);

// A number text as the database holds it ("3.86", always with '.') written with the given
// decimal separator ("3,86"); a text that is no such number is returned unchanged.
std::string WithDecimalSeparator(const std::string& storedText, char decimalSeparator);
