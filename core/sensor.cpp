#include "core/sensor.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "core/conversion.h"
#include "core/curve_inverse.h"
#include "core/resistance_table.h"
#include "core/table_search.h"

namespace {

// Half a unit of the sixth decimal of a Pt100 reading, in Ω per 100 Ω of R0.
constexpr double kEndTolerancePer100Ohms = 5e-7;
constexpr double kEndRoundingUnits = 4.0;

// The temperature on the curve at ratio = R/R0, taken beyond the curve's
// range where ratio lies beyond it; NaN where the curve has none: the
// quadratic root, and from it Newton's method below R0.
double CurveInverse(const CurveCoefficients& k, double ratio)
{
    bool found = false;
    const double root = CurveQuadraticRoot(k, ratio, found);
    if (!found) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return CurveNewton(k, ratio, root, ratio < 1.0);
}

std::optional<double> CurveTemperature(const Sensor& sensor, double ohms)
{
    const CurveCoefficients& k = sensor.coefficients;
    const double r0 = sensor.nominalOhms;
    const double t = CurveInverse(k, ohms / r0);
    if (InsideCurveRange(t)) {
        return t;
    }
    if (std::isnan(t)) {
        return std::nullopt;
    }
    // The curve rises throughout, so only a temperature beyond an end can
    // mean a resistance beyond it. Either end takes readings up to half a
    // unit of a Pt100's sixth decimal beyond it, the half included; the
    // margin of a few units in the last place takes in the rounding of the
    // reading's decimal text and of the end's resistance, so that the
    // decimal distance decides alike at both ends.
    const double end = t < kLowestCelsius ? kLowestCelsius : kHighestCelsius;
    const double endOhms = r0 * CurveRatio(k, end);
    const double tolerance = kEndTolerancePer100Ohms * (r0 / 100.0);
    const double rounding = kEndRoundingUnits * std::numeric_limits<double>::epsilon() * std::fabs(endOhms);
    const bool inside = end == kLowestCelsius ? ohms >= endOhms : ohms <= endOhms;
    if (inside || std::fabs(ohms - endOhms) <= tolerance + rounding) {
        return end;
    }
    return std::nullopt;
}

// Whether the polynomial with these coefficients (lowest power first) is
// positive at t beyond any rounding of its evaluation by Horner's rule. The
// bound is twice the classic one, 2n u sum |c_i| |t|^i, so that it also
// covers the rounding of coefficients that were themselves products.
template <std::size_t n>
bool ProvablyPositive(const double (&coefficients)[n], double t)
{
    double value = 0.0;
    double magnitude = 0.0;
    for (std::size_t i = n; i-- > 0;) {
        value = value * t + coefficients[i];
        magnitude = magnitude * std::fabs(t) + std::fabs(coefficients[i]);
    }
    const double bound = 4.0 * static_cast<double>(n) * std::numeric_limits<double>::epsilon() * magnitude;
    return std::isfinite(value) && std::isfinite(bound) && value > bound;
}

bool CurveRisesThroughout(const CurveCoefficients& k)
{
    if (!std::isfinite(k.a) || !std::isfinite(k.b) || !std::isfinite(k.c)) {
        return false;
    }
    // From 0 °C up the slope A + 2 B t is linear: its ends decide.
    const double upperSlope[] = {k.a, 2.0 * k.b};
    if (!ProvablyPositive(upperSlope, 0.0) || !ProvablyPositive(upperSlope, kHighestCelsius)) {
        return false;
    }
    // Below 0 °C the slope A + 2 B t - 300 C t² + 4 C t³ is a cubic. Its
    // least value on [-200, 0] is at an end or where its own derivative,
    // 2 B - 600 C t + 12 C t², is zero: t = 25 - sqrt(625 - B / (6 C)),
    // which lies in the range when B / C is from -300000 to 0.
    const double lowerSlope[] = {k.a, 2.0 * k.b, -300.0 * k.c, 4.0 * k.c};
    if (!ProvablyPositive(lowerSlope, kLowestCelsius)) {
        return false;
    }
    if (k.c != 0.0) {
        const double turn = 25.0 - std::sqrt(625.0 - k.b / (6.0 * k.c));
        if (turn > kLowestCelsius && turn < 0.0 && !ProvablyPositive(lowerSlope, turn)) {
            return false;
        }
    }
    // Rising from -200 °C, it is positive throughout when it is at -200 °C:
    // 1 - 200 A + 40000 B + 2.4e9 C.
    const double lowestRatio[] = {1.0, k.a, k.b, -100.0 * k.c, k.c};
    return ProvablyPositive(lowestRatio, kLowestCelsius);
}

}  // namespace

SensorFault FindSensorFault(const Sensor& sensor)
{
    if (!std::isfinite(sensor.nominalOhms) || !(sensor.nominalOhms >= kSmallestNominalOhms)) {
        return SensorFault::NominalOhms;
    }
    if (sensor.standard == SensorStandard::Curve && !CurveRisesThroughout(sensor.coefficients)) {
        return SensorFault::Coefficients;
    }
    return SensorFault::None;
}

double SensorResistance(const Sensor& sensor, double celsius)
{
    if (!(celsius >= kLowestCelsius && celsius <= kHighestCelsius)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (sensor.standard == SensorStandard::Table1983) {
        return TemperatureToResistance(celsius) * TableScale(sensor);
    }
    return sensor.nominalOhms * CurveRatio(sensor.coefficients, celsius);
}

std::optional<double> SensorTemperature(const Sensor& sensor, double ohms)
{
    if (sensor.standard == SensorStandard::Table1983) {
        double celsius = 0.0;
        if (!ResistanceToTemperature(ohms / TableScale(sensor), celsius)) {
            return std::nullopt;
        }
        return celsius;
    }
    return CurveTemperature(sensor, ohms);
}

double SensorSlope(const Sensor& sensor, double celsius)
{
    if (!(celsius >= kLowestCelsius && celsius <= kHighestCelsius)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (sensor.standard == SensorStandard::Table1983) {
        // The step of the interval that holds celsius; at 850 °C the last.
        const int index = std::min(static_cast<int>(std::floor(celsius)) + kResistanceTableOffset,
                                   static_cast<int>(kResistanceTableSize) - 2);
        return (g_resistanceTable[index + 1] - g_resistanceTable[index]) * TableScale(sensor);
    }
    return sensor.nominalOhms * CurveRatioSlope(sensor.coefficients, celsius);
}

ToleranceRange ToleranceRangeOf(ToleranceClass toleranceClass, SensorElement element)
{
    const bool wire = element == SensorElement::WireWound;
    switch (toleranceClass) {
        case ToleranceClass::AA:
            return wire ? ToleranceRange{-50.0, 250.0} : ToleranceRange{0.0, 150.0};
        case ToleranceClass::A:
            return wire ? ToleranceRange{-100.0, 450.0} : ToleranceRange{-30.0, 300.0};
        case ToleranceClass::B:
            return wire ? ToleranceRange{-196.0, 600.0} : ToleranceRange{-50.0, 500.0};
        case ToleranceClass::C:
            return wire ? ToleranceRange{-196.0, 600.0} : ToleranceRange{-50.0, 600.0};
    }
    return {0.0, 0.0};
}

std::optional<double> ToleranceAt(ToleranceClass toleranceClass, SensorElement element, double celsius)
{
    const ToleranceRange range = ToleranceRangeOf(toleranceClass, element);
    if (!(celsius >= range.lowest && celsius <= range.highest)) {
        return std::nullopt;
    }
    const double magnitude = std::fabs(celsius);
    switch (toleranceClass) {
        case ToleranceClass::AA:
            return 0.1 + 0.0017 * magnitude;
        case ToleranceClass::A:
            return 0.15 + 0.002 * magnitude;
        case ToleranceClass::B:
            return 0.3 + 0.005 * magnitude;
        case ToleranceClass::C:
            return 0.6 + 0.01 * magnitude;
    }
    return std::nullopt;
}
