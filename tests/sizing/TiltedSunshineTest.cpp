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
    std::array<double, 12> horizontal;
    double latitude;
    int tilt;
    int month;  // 0 to 11
    double expected;
};

void PrintTo(const TiltCase& c, std::ostream* os) { *os << c.name; }

class TiltedSunshineTest : public ::testing::TestWithParam<TiltCase> {};

// The tilted figures were computed apart from this code, from the same formulas.
TEST_P(TiltedSunshineTest, TurnsTheHorizontalMonthToTheArray) {
    const TiltCase& c = GetParam();
    const TiltedSunshine site(c.horizontal, c.latitude);
    EXPECT_NEAR(site.At(c.tilt)[static_cast<size_t>(c.month)], c.expected, 1e-9);
}

constexpr std::array<double, 12> Every(double value) {
    std::array<double, 12> months{};
    for (double& month : months) month = value;
    return months;
}

INSTANTIATE_TEST_SUITE_P(
    Sites, TiltedSunshineTest,
    ::testing::Values(
        // One degree off the horizontal, through the whole model rather than the flat shortcut.
        TiltCase{"DecemberAt1", kBeijing, kBeijingLatitude, 1, 11, 2.0036062091775104},
        TiltCase{"JuneAt1", kBeijing, kBeijingLatitude, 1, 5, 5.508181778262401},
        TiltCase{"DecemberAt40", kBeijing, kBeijingLatitude, 40, 11, 3.6089576487630484},
        TiltCase{"JuneAt40", kBeijing, kBeijingLatitude, 40, 5, 4.74961501963362},
        TiltCase{"JulyAt51", kBeijing, kBeijingLatitude, 51, 6, 3.833968131834813},
        // Tilted beyond the latitude, the array loses the sun before it sets in June.
        TiltCase{"LowLatitudeJuneAt30", Every(5.5), 5.0, 30, 5, 4.084790160129799},
        // A month clearer than the sky allows (K_T 1.02): the diffuse fraction is held at 0
        // instead of turning negative (which would give 9.109).
        TiltCase{"ClearerThanTheSkyHoldsTheDiffuseFraction", Every(3.9), kBeijingLatitude, 30, 11,
                 8.430081370400574}));

TEST(TiltedSunshine, CoversTheNorthernHemisphereUpToThePolarCircle) {
    for (double latitude : {0.0, 16.83, 39.905, 53.5, 66.0})
        EXPECT_TRUE(TiltedSunshine::CoversLatitude(latitude)) << latitude;
    for (double latitude : {-0.01, -33.87, 66.01, 70.0, 90.0})
        EXPECT_FALSE(TiltedSunshine::CoversLatitude(latitude)) << latitude;
}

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
