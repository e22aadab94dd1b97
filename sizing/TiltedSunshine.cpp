#include "sizing/TiltedSunshine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr std::array<int, 12> kAverageDay = {17,  47,  75,  105, 135, 162,
                                             198, 228, 258, 288, 318, 344};
constexpr double kSolarConstant = 1367;  // W/m2
constexpr double kGroundReflectance = 0.2;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }
double Degrees(double radians) { return radians * 180 / std::numbers::pi; }
double SinDeg(double degrees) { return std::sin(Radians(degrees)); }
double CosDeg(double degrees) { return std::cos(Radians(degrees)); }
double TanDeg(double degrees) { return std::tan(Radians(degrees)); }

// arccos in degrees, its argument clamped to -1..1: beyond them the sun never sets or rises.
double ArcCosDeg(double x) { return Degrees(std::acos(std::clamp(x, -1.0, 1.0))); }

// cos(a) cos(delta) sin(ws) + ws sin(a) sin(delta), ws as a factor in radians.
double BeamFactor(double angle, double declination, double sunsetAngle) {
    return CosDeg(angle) * CosDeg(declination) * SinDeg(sunsetAngle) +
           Radians(sunsetAngle) * SinDeg(angle) * SinDeg(declination);
}

// The monthly diffuse fraction for a clearness index; the curve depends on the day length.
// Beyond the clearness the curves were fitted for they leave 0..1 (a month clearer than the
// sky allows would get negative diffuse light): a fraction is held within it.
double DiffuseFraction(double clearness, double sunsetAngle) {
    const double k = clearness;
    const double fraction = sunsetAngle <= 81.4
                                ? 1.391 - 3.560 * k + 4.189 * k * k - 2.137 * k * k * k
                                : 1.311 - 3.022 * k + 3.427 * k * k - 1.821 * k * k * k;
    return std::clamp(fraction, 0.0, 1.0);
}

}  // namespace

TiltedSunshine::TiltedSunshine(const std::array<double, 12>& horizontal, double latitude)
    : m_latitude(latitude) {
    for (size_t i = 0; i < m_months.size(); ++i) {
        Month& m = m_months[i];
        const double n = kAverageDay[i];
        m.horizontal = horizontal[i];
        m.declination = 23.45 * SinDeg(360 * (284 + n) / 365);
        m.sunsetAngle = ArcCosDeg(-TanDeg(latitude) * TanDeg(m.declination));
        m.horizontalBeam = BeamFactor(latitude, m.declination, m.sunsetAngle);
        // Extraterrestrial daily irradiation on the horizontal, J/m2 turned into kWh/m2.
        const double extraterrestrial = (24 * 3600 * kSolarConstant / std::numbers::pi) *
                                        (1 + 0.033 * CosDeg(360 * n / 365)) * m.horizontalBeam /
                                        3'600'000;
        m.diffuse = DiffuseFraction(m.horizontal / extraterrestrial, m.sunsetAngle);
    }
}

double TiltedSunshine::MonthOnTilt(const Month& m, int tilt) const {
    const double tiltedLatitude = m_latitude - tilt;
    const double sunsetOnArray =
        std::min(m.sunsetAngle, ArcCosDeg(-TanDeg(tiltedLatitude) * TanDeg(m.declination)));
    const double beamRatio =
        BeamFactor(tiltedLatitude, m.declination, sunsetOnArray) / m.horizontalBeam;
    const double cosTilt = CosDeg(tilt);
    return m.horizontal * ((1 - m.diffuse) * beamRatio + m.diffuse * (1 + cosTilt) / 2 +
                           kGroundReflectance * (1 - cosTilt) / 2);
}

std::array<double, 12> TiltedSunshine::At(int tilt) const {
    std::array<double, 12> values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = tilt == 0 ? m_months[i].horizontal : MonthOnTilt(m_months[i], tilt);
    return values;
}

int TiltedSunshine::BestTilt() const {
    int best = 0;
    double bestSmallest = -1;
    for (int tilt = 0; tilt <= kMaxTilt; ++tilt) {
        const std::array<double, 12> values = At(tilt);
        const double smallest = *std::min_element(values.begin(), values.end());
        if (smallest > bestSmallest) {  // strictly larger: the lowest degree wins a tie
            bestSmallest = smallest;
            best = tilt;
        }
    }
    return best;
}

int SmallestMonth(const std::array<double, 12>& values) {
    return static_cast<int>(std::min_element(values.begin(), values.end()) - values.begin());
}
