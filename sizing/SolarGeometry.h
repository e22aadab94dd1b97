#pragma once

// The sun's geometry of one day of the year, shared by the monthly tilt model and the day
// model of the daily record, so that both compute it alike. Angles in degrees.
namespace solar {

inline constexpr double kSolarConstant = 1367;  // W/m2
inline constexpr double kGroundReflectance = 0.2;

double Radians(double degrees);
double SinDeg(double degrees);
double CosDeg(double degrees);
double TanDeg(double degrees);
// arccos in degrees, its argument clamped to -1..1: beyond them the sun never sets or rises.
double ArcCosDeg(double x);

// The declination of day n of the year (1 January = 1).
double Declination(double n);
// The sunset hour angle at a latitude (or a tilted latitude) for a declination.
double SunsetAngle(double latitude, double declination);
// cos(a) cos(delta) sin(ws) + ws sin(a) sin(delta), ws as a factor in radians.
double BeamFactor(double angle, double declination, double sunsetAngle);
// The extraterrestrial daily irradiation on the horizontal of day n, kWh/m2, from the
// horizontal beam factor of the latitude.
double Extraterrestrial(double n, double horizontalBeam);

// What a day of the year is, at a latitude and on an array tilted toward the equator.
struct DayGeometry {
    double declination;
    double sunsetAngle;       // on the horizontal
    double horizontalBeam;    // BeamFactor at the latitude
    double extraterrestrial;  // H_0, kWh/m2
    double beamRatio;         // R_b on the array
};
DayGeometry GeometryOfDay(double n, double latitude, double tilt);

}  // namespace solar
