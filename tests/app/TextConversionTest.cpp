#include <gtest/gtest.h>

#include <string>

#include "app/AppError.h"
#include "app/TextConversion.h"

namespace {

template <typename Convert>
std::string ErrorOf(Convert convert) {
    try {
        convert();
    } catch (const ConversionError& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace

TEST(StrToInt, AcceptsDecimalIntegersWithSignAndBlanks) {
    const std::pair<const char*, std::int32_t> cases[] = {{"0", 0},
                                                          {"42", 42},
                                                          {"-7", -7},
                                                          {"+7", 7},
                                                          {" 12 ", 12},
                                                          {"\t5", 5},
                                                          {"007", 7},
                                                          {"2147483647", 2147483647},
                                                          {"-2147483648", -2147483647 - 1}};
    for (const auto& [text, value] : cases) EXPECT_EQ(StrToInt(text), value) << text;
}

TEST(StrToInt, RefusesEverythingElseNamingTheText) {
    for (const char* text :
         {"", " ", "abc", "1.5", "1e3", "2147483648", "-2147483649", "99999999999999999999",
          "1,000", "1 000", "0x10", "+-1", "12a", "- 1", "+"})
        EXPECT_EQ(ErrorOf([&] { StrToInt(text); }),
                  "'" + std::string(text) + "' is not a valid integer value");
}

TEST(StrToInt64, TakesTheWholeSigned64BitRangeAndNothingBeyond) {
    EXPECT_EQ(StrToInt64("4102444800"), 4102444800);
    EXPECT_EQ(StrToInt64(" -2147483649"), -2147483649);
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    for (const char* text :
         {"", "4.5", "9223372036854775808", "-9223372036854775809", "18446744073709551616", "1e3"})
        EXPECT_EQ(ErrorOf([&] { StrToInt64(text); }),
                  "'" + std::string(text) + "' is not a valid integer value");
}

TEST(StrToFloat, AcceptsDecimalNumbersWithOptionalExponent) {
    struct Case {
        const char* text;
        char separator;
        long double value;
    };
    const Case cases[] = {{"1", '.', 1.0L},      {"0.8", '.', 0.8L},       {" -2.5 ", '.', -2.5L},
                          {"+3", '.', 3.0L},     {".5", '.', 0.5L},        {"5.", '.', 5.0L},
                          {"1e3", '.', 1000.0L}, {"1.5E-2", '.', 0.015L},  {"2e+2", '.', 200.0L},
                          {"0,8", ',', 0.8L},    {"-1,25e1", ',', -12.5L}, {"1e-5000", '.', 0.0L}};
    for (const auto& c : cases) EXPECT_EQ(StrToFloat(c.text, c.separator), c.value) << c.text;
    // Rounded in extended precision, not through a double.
    EXPECT_NE(StrToFloat("0.1", '.'), static_cast<long double>(0.1));
}

TEST(StrToFloat, RefusesEverythingElseNamingTheText) {
    struct Case {
        const char* text;
        char separator;
    };
    const Case cases[] = {{"", '.'},    {".", '.'},     {"e5", '.'},      {"1e", '.'},
                          {"1e+", '.'}, {"abc", '.'},   {"1.2.3", '.'},   {"1,5", '.'},
                          {"1.5", ','}, {"1 000", '.'}, {"1,000.5", '.'}, {"inf", '.'},
                          {"nan", '.'}, {"0x1p3", '.'}, {"1e5000", '.'},  {"--1", '.'}};
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { StrToFloat(c.text, c.separator); }),
                  "'" + std::string(c.text) + "' is not a valid floating point value");
}

TEST(StrToBool, AcceptsTrueFalseInAnyCaseOrANumber) {
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"TRUE", true},  {"False", false}, {" true ", true}, {"1", true},
        {"0", false},   {"-1", true},    {"00", false},    {"+2", true},     {"99999999999", true},
        {"0.0", false}, {"1.5", true},   {"-0.5", true},   {".0", false},    {"0e7", false},
        {"2E-3", true}, {"1e5000", true}};
    for (const auto& [text, value] : cases) EXPECT_EQ(StrToBool(text), value) << text;
}

TEST(StrToBool, RefusesEverythingElseNamingTheText) {
    for (const char* text : {"yes", "", "t", "1,5", ".", "1e", "1.0x", "truefalse", "on", "nan"})
        EXPECT_EQ(ErrorOf([&] { StrToBool(text); }),
                  "'" + std::string(text) + "' is not a valid boolean value");
}
