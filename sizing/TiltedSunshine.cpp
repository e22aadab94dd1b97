#include "sizing/TiltedSunshine.h"

#include <algorithm>
#include <cmath>

#include "sizing/SolarGeometry.h"

namespace {

constexpr std::array<int, 12> kAverageDay = {17,  47,  75,  105, 135, 162,
                                             198, 228, 258, 288, 318, 344};

using solar::ArcCosDeg;
using solar::BeamFactor;
using solar::CosDeg;
using solar::kGroundReflectance;
using solar::SinDeg;
using solar::TanDeg;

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
        m.declination = solar::Declination(n);
        m.sunsetAngle = solar::SunsetAngle(latitude, m.declination);
        m.horizontalBeam = BeamFactor(latitude, m.declination, m.sunsetAngle);
        const double extraterrestrial = solar::Extraterrestrial(n, m.horizontalBeam);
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
