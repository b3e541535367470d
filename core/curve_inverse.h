#pragma once

// The Callendar–Van Dusen curve's ratio R/R0, its slope and the steps of
// its inverse, written once over the type of value: a double for one
// value, Lanes for the values of an array, which then get the same bits.
// The branch at 0 °C is a Select of both forms, as lanes cannot branch;
// each step is inlined, so that lanes stay in registers.

#include "core/lanes.h"
#include "core/sensor.h"

inline constexpr double kLowestCelsius = -200.0;
inline constexpr double kHighestCelsius = 850.0;
inline constexpr int kCurveNewtonSteps = 50;
inline constexpr double kCurveConvergedStep = 1e-7;

template <class Value>
[[gnu::always_inline]] inline Value CurveRatio(const CurveCoefficients& k, Value t)
{
    const Value quadratic = 1.0 + k.a * t + k.b * t * t;
    return Select(t < 0.0, quadratic + k.c * (t - 100.0) * t * t * t, quadratic);
}

template <class Value>
[[gnu::always_inline]] inline Value CurveRatioSlope(const CurveCoefficients& k, Value t)
{
    const Value linear = k.a + 2.0 * k.b * t;
    return Select(t < 0.0, linear + k.c * (4.0 * t - 300.0) * t * t, linear);
}

// The root of 1 + A t + B t² = ratio, in the form that does not cancel:
// t = 2 (ratio - 1) / (A + sqrt(A² + 4 B (ratio - 1))). found says where
// there is one; the result elsewhere means nothing. From R0 up it is the
// curve's temperature.
template <class Value>
[[gnu::always_inline]] inline Value CurveQuadraticRoot(const CurveCoefficients& k, Value ratio, MaskOf<Value>& found)
{
    const Value excess = ratio - 1.0;
    const Value discriminant = k.a * k.a + 4.0 * k.b * excess;
    const Value denominator = k.a + Sqrt(discriminant);
    found = discriminant >= 0.0 && !(denominator == 0.0);
    return 2.0 * excess / denominator;
}

// Below R0 the quartic term counts: Newton's method on the whole curve from
// the quadratic root t, where active holds. It converges quadratically, so
// once a step is below 1e-7 °C the error left is below the double's
// resolution; a value stops there, or at a zero slope, or after
// kCurveNewtonSteps steps.
template <class Value>
[[gnu::always_inline]] inline Value CurveNewton(const CurveCoefficients& k, Value ratio, Value t, MaskOf<Value> active)
{
    for (int step = 0; step < kCurveNewtonSteps && Any(active); ++step) {
        const Value slope = CurveRatioSlope(k, t);
        active = active && !(slope == 0.0);
        const Value change = (CurveRatio(k, t) - ratio) / slope;
        t = Select(active, t - change, t);
        active = active && !(Abs(change) < kCurveConvergedStep);
    }
    return t;
}

// Where the inverse's temperature is the curve's own: from -200 °C to
// 850 °C, both included. Beyond, the ends decide (CurveTemperature).
template <class Value>
[[gnu::always_inline]] inline MaskOf<Value> InsideCurveRange(Value t)
{
    return t >= kLowestCelsius && t <= kHighestCelsius;
}
