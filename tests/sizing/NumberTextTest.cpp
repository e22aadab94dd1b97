#include <gtest/gtest.h>

#include <limits>

#include "sizing/NumberText.h"

struct FixedCase {
    long double value;
    int decimals;
    char separator;
    const char* text;
};

void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << static_cast<double>(c.value) << " with " << c.decimals << " decimals -> " << c.text;
}

class FormatFixedTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTest, WritesTheText) {
    const auto& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.decimals, c.separator), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, FormatFixedTest,
    ::testing::Values(
        // Ties in the decimals round away from zero, also for negatives.
        FixedCase{10.25L, 1, '.', "10.3"}, FixedCase{-10.25L, 1, '.', "-10.3"},
        FixedCase{2.5L, 0, '.', "3"}, FixedCase{-2.5L, 0, '.', "-3"},
        FixedCase{91.45, 1, '.', "91.5"}, FixedCase{91.45L, 1, '.', "91.5"},
        FixedCase{-91.45, 1, '.', "-91.5"},
        // Ties that binary cannot hold exactly: the 18-digit form makes them ties again.
        FixedCase{0.05L, 1, '.', "0.1"}, FixedCase{0.05, 1, '.', "0.1"},
        FixedCase{-0.05L, 1, '.', "-0.1"}, FixedCase{0.0914L, 3, '.', "0.091"},
        FixedCase{0.0915L, 3, '.', "0.092"},
        // Below the tie at 18 digits rounds down; a carry runs through the nines.
        FixedCase{10.25L - 1e-15L, 1, '.', "10.2"}, FixedCase{9.96L, 1, '.', "10.0"},
        FixedCase{0.95L, 1, '.', "1.0"}, FixedCase{99.95L, 1, '.', "100.0"},
        // Zero and values that round to zero carry no sign.
        FixedCase{0.0L, 1, '.', "0.0"}, FixedCase{-0.0L, 1, '.', "0.0"},
        FixedCase{0.04L, 1, '.', "0.0"}, FixedCase{-0.04L, 1, '.', "0.0"},
        FixedCase{1e-20L, 1, '.', "0.0"},
        // Padding, the separator, no grouping.
        FixedCase{5.0L, 3, '.', "5.000"}, FixedCase{10.25L, 1, ',', "10,3"},
        FixedCase{1234567.0L, 1, '.', "1234567.0"}, FixedCase{-0.5L, 1, '.', "-0.5"}));

INSTANTIATE_TEST_SUITE_P(
    ExtendedValues, FormatFixedTest,
    ::testing::Values(
        // Values a double cannot hold: the 18-digit step decides the shown digit.
        FixedCase{10.25L - 1e-17L, 1, '.', "10.3"},  // 10.2499999999999999|9 -> tie -> up
        FixedCase{10.45L - 3e-17L, 1, '.', "10.5"}, FixedCase{10.45L - 3e-16L, 1, '.', "10.4"},
        FixedCase{6.25L - 4e-16L, 1, '.', "6.2"}));

INSTANTIATE_TEST_SUITE_P(
    Limits, FormatFixedTest,
    ::testing::Values(
        // At most 10 significant digits, then zeros.
        FixedCase{123456789.123L, 3, '.', "123456789.100"},
        FixedCase{123456789.16L, 3, '.', "123456789.200"},
        FixedCase{1.0L / 3, 12, '.', "0.333333333300"},
        FixedCase{9999999999.4L, 1, '.', "9999999999.0"},
        // More than 10 integer digits, also after rounding: scientific notation.
        FixedCase{12345678901.0L, 1, '.', "1.23456789E+10"},
        FixedCase{-12345678901.0L, 1, ',', "-1,23456789E+10"},
        FixedCase{9999999999.96L, 1, '.', "1E+10"}, FixedCase{1e15L, 1, '.', "1E+15"},
        FixedCase{1.5e300L, 1, '.', "1.5E+300"}, FixedCase{2e4000L, 1, '.', "2E+4000"},
        FixedCase{std::numeric_limits<long double>::infinity(), 1, '.', "INF"},
        FixedCase{-std::numeric_limits<long double>::infinity(), 1, '.', "-INF"},
        FixedCase{std::numeric_limits<long double>::quiet_NaN(), 1, '.', "NAN"}));
