#include <gtest/gtest.h>

#include "app/AppError.h"
#include "app/DateTime.h"

struct StorageCase {
    double days;
    const char* text;
};

class StorageTextTest : public ::testing::TestWithParam<StorageCase> {};

TEST_P(StorageTextTest, WritesAndReadsBack) {
    const auto& c = GetParam();
    EXPECT_EQ(ToStorageText(DateTime{c.days}), c.text);
    const auto parsed = ParseStorageText(c.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_NEAR(parsed->days, c.days, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StorageTextTest,
    ::testing::Values(StorageCase{0.0, "1899-12-30"}, StorageCase{25569.0, "1970-01-01"},
                      StorageCase{25569.0 + 86399.0 / 86400.0, "1970-01-01 23:59:59"},
                      StorageCase{40603.0, "2011-03-01"},
                      StorageCase{40603.5, "2011-03-01 12:00:00"},
                      StorageCase{-1.25, "1899-12-29 06:00:00"},
                      StorageCase{60000.0 + 1.5 / 86400.0, "2064-04-08 00:00:01.500"}));

TEST(StorageTextTest, RefusesOtherTexts) {
    for (const char* text : {"", "2011-3-1", "2011-02-30", "2011-03-01x", "2011-03-01 25:00",
                             "yesterday", "2011-03-01 10:00:00.5"})
        EXPECT_FALSE(ParseStorageText(text).has_value()) << text;
}

TEST(DateTimeTest, StoredTextsSortLikeDates) {
    // "editdate between '2011-01-29' and '2011-03-01'" relies on this.
    EXPECT_LT(ToStorageText(EncodeDate(2011, 1, 29)), ToStorageText(EncodeDate(2011, 3, 1)));
    EXPECT_GT(ToStorageText(EncodeDateTime({2011, 3, 1, 10})), std::string("2011-03-01"));
}

TEST(DateTimeTest, EncodeRefusesDatesThatDoNotExist) {
    EXPECT_THROW(EncodeDate(2011, 2, 29), ConversionError);
    EXPECT_NO_THROW(EncodeDate(2012, 2, 29));
}

TEST(DateTimeTest, TodayFollowsTheReplaceableClock) {
    SetClockForTesting([] { return EncodeDateTime({2011, 3, 1, 17, 45}); });
    EXPECT_EQ(FormatIsoDate(Today()), "2011-03-01");
    EXPECT_EQ(Today().days, EncodeDate(2011, 3, 1).days);
    SetClockForTesting({});
}
