#include <gtest/gtest.h>

#include <array>

#include "sizing/TiltedSunshine.h"

namespace {

// 北京: the horizontal monthly values of the delivered database and the city's latitude.
constexpr std::array<double, 12> kBeijing = {2.22, 2.93, 3.99, 5.02, 5.72, 5.51,
                                             4.75, 4.57, 4.15, 3.18, 2.32, 1.95};
constexpr double kBeijingLatitude = 39.9050;

struct TiltCase {
    const char* name;
    int tilt;
    int month;  // 0 to 11
    double expected;
};

void PrintTo(const TiltCase& c, std::ostream* os) { *os << c.name; }

class TiltedSunshineTest : public ::testing::TestWithParam<TiltCase> {};

// The tilted figures were computed apart from this code, from the same formulas.
TEST_P(TiltedSunshineTest, TurnsTheHorizontalMonthToTheArray) {
    const TiltCase& c = GetParam();
    const TiltedSunshine site(kBeijing, kBeijingLatitude);
    EXPECT_NEAR(site.At(c.tilt)[static_cast<size_t>(c.month)], c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Beijing, TiltedSunshineTest,
                         ::testing::Values(TiltCase{"FlatKeepsDecember", 0, 11, 1.95},
                                           TiltCase{"FlatKeepsJune", 0, 5, 5.51},
                                           TiltCase{"DecemberAt40", 40, 11, 3.6089576487630484},
                                           TiltCase{"JuneAt40", 40, 5, 4.74961501963362},
                                           TiltCase{"JulyAt51", 51, 6, 3.833968131834813}));

TEST(TiltedSunshine, BestTiltRaisesTheSmallestMonthMost) {
    const TiltedSunshine site(kBeijing, kBeijingLatitude);
    const int best = site.BestTilt();
    EXPECT_EQ(best, 51);
    const auto months = site.At(best);
    EXPECT_EQ(SmallestMonth(months), 6);  // July, no longer December
    for (int tilt : {50, 52, 0, 90})
        EXPECT_GT(months[6], site.At(tilt)[static_cast<size_t>(SmallestMonth(site.At(tilt)))])
            << tilt;
}

TEST(TiltedSunshine, NoSunAtAllKeepsTheLowestDegree) {
    const TiltedSunshine site(std::array<double, 12>{}, 30);
    EXPECT_EQ(site.BestTilt(), 0);
}

TEST(TiltedSunshine, SmallestMonthTakesTheEarliestOfATie) {
    EXPECT_EQ(SmallestMonth({3, 2, 5, 2, 4, 4, 4, 4, 4, 4, 4, 2}), 1);
}

}  // namespace
