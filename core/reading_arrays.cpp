// The array conversions: each value's result is the one of
// ReadingToTemperature and TemperatureToReading, to the bit. The usual
// cases are computed here in blocks, through the single values' own steps
// (table_search.h, and curve_inverse.h over lanes); a value those do not
// settle (outside the range, near an end, NaN) goes through the
// single-value function itself, so that the ends and the failures are
// decided in one place only.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#include "core/curve_inverse.h"
#include "core/lanes.h"
#include "core/reading.h"
#include "core/table_search.h"

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kBlockSize = 256;

// The curve's quadratic roots four values at a time; Newton's steps, which
// each wait on the one before, eight at a time, so that more of them
// overlap. The table's intervals and interpolations four at a time.
constexpr std::size_t kRootWidth = 4;
constexpr std::size_t kNewtonWidth = 8;
constexpr std::size_t kTableWidth = 4;
using RootLanes = Lanes<kRootWidth>;
using NewtonLanes = Lanes<kNewtonWidth>;
using TableLanes = Lanes<kTableWidth>;

double OrNotANumber(const std::optional<double>& value)
{
    return value ? *value : kNotANumber;
}

// Each value through the single-value conversion.
std::size_t OneByOne(std::optional<double> (*convert)(const Sensor&, double, double), const Sensor& sensor,
                     double leadOhms, const double* input, double* output, std::size_t count)
{
    std::size_t failures = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<double> result = convert(sensor, leadOhms, input[i]);
        output[i] = OrNotANumber(result);
        failures += result ? 0 : 1;
    }
    return failures;
}

// The table's temperatures of a block whose size fills whole lanes, the
// readings less the leads and divided by the scale as SensorTemperature
// does, in three passes that each keep the processor busy: the buckets,
// then the bucket's first intervals, then the intervals and the
// interpolations over lanes. Sets the bits of the values whose bucket's
// interval holds them.
template <bool kScaled>
void TableBlock(double leadOhms, double scale, const double* readings, double* celsius, unsigned* settledBits,
                std::size_t count)
{
    std::array<double, kBlockSize> ohms;
    std::array<std::int32_t, kBlockSize> intervals;
    for (std::size_t first = 0; first < count; first += kTableWidth) {
        TableLanes reading = TableLanes::Load(readings + first) - leadOhms;
        if constexpr (kScaled) {
            reading = reading / scale;
        }
        const TableLanes::Mask inside = InsideTable(reading);
        // A value outside takes the first bucket, and stays unsettled.
        const TableLanes within = Select(inside, reading, kLowestTableOhms);
        within.Store(&ohms[first]);
        BucketOffset(within).StoreTruncated(&intervals[first]);
        settledBits[first / kTableWidth] = inside.Bits();
    }
    for (std::size_t i = 0; i < count; ++i) {
        intervals[i] = FirstIntervalOfBucket(intervals[i]);
    }
    for (std::size_t first = 0; first < count; first += kTableWidth) {
        const TableLanes within = TableLanes::Load(&ohms[first]);
        const TableInterval<TableLanes> interval = BucketInterval(&intervals[first], within);
        settledBits[first / kTableWidth] &= IntervalHolds(interval, within).Bits();
        InterpolatedTemperature(interval, within).Store(celsius + first);
    }
}

// The values of a block that the block form left unsettled, through
// ReadingToTemperature: those whose bit is clear, lanes of kWidth to each
// word of bits.
template <std::size_t kWidth>
std::size_t SettleTemperatures(const Sensor& sensor, double leadOhms, const double* readings,
                               const unsigned* settledBits, double* celsius, std::size_t count)
{
    constexpr unsigned kAllSettled = (1u << kWidth) - 1;
    std::size_t failures = 0;
    for (std::size_t first = 0; first < count; first += kWidth) {
        for (unsigned unsettled = ~settledBits[first / kWidth] & kAllSettled; unsettled != 0;
             unsettled &= unsettled - 1) {
            const std::size_t i = first + static_cast<std::size_t>(std::countr_zero(unsettled));
            const std::optional<double> result = ReadingToTemperature(sensor, leadOhms, readings[i]);
            celsius[i] = OrNotANumber(result);
            failures += result ? 0 : 1;
        }
    }
    return failures;
}

// The temperatures of readings in blocks that fill whole lanes of kWidth,
// each through block(readings, celsius, settledBits, size), which sets the
// bits of the values it settled; the others, and the last values that fill
// no lanes, go through ReadingToTemperature.
template <std::size_t kWidth, class Block>
std::size_t TemperaturesInBlocks(const Sensor& sensor, double leadOhms, const double* ohms, double* celsius,
                                 std::size_t count, const Block& block)
{
    std::size_t failures = 0;
    std::array<double, kBlockSize> kept;
    std::array<unsigned, kBlockSize / kWidth> settledBits;
    const std::size_t inLanes = count - count % kWidth;
    for (std::size_t start = 0; start < inLanes; start += kBlockSize) {
        const std::size_t size = std::min(kBlockSize, inLanes - start);
        const double* readings = ohms + start;
        if (ohms == celsius) {
            // The output overwrites the readings, which the values left
            // unsettled still need.
            std::copy(readings, readings + size, kept.begin());
            readings = kept.data();
        }
        block(readings, celsius + start, settledBits.data(), size);
        failures += SettleTemperatures<kWidth>(sensor, leadOhms, readings, settledBits.data(), celsius + start, size);
    }
    return failures +
           OneByOne(ReadingToTemperature, sensor, leadOhms, ohms + inLanes, celsius + inLanes, count - inLanes);
}

// The curve's temperatures of a block whose size fills whole lanes, through
// the steps of CurveInverse: the quadratic root of every value, then
// Newton's method for the values below R0 only, gathered into lanes of
// their own. A value is settled where it has a root and its temperature
// lies in the curve's range.
void CurveBlock(const Sensor& sensor, double leadOhms, const double* readings, double* celsius, unsigned* settledBits,
                std::size_t count)
{
    const CurveCoefficients& k = sensor.coefficients;
    const double r0 = sensor.nominalOhms;
    std::array<double, kBlockSize> ratios;
    std::array<std::uint16_t, kBlockSize + kNewtonWidth> belowOne;
    std::size_t newtons = 0;
    for (std::size_t first = 0; first < count; first += kRootWidth) {
        // SensorTemperature's ratio: the reading less the leads, over R0.
        const RootLanes ratio = (RootLanes::Load(readings + first) - leadOhms) / r0;
        RootLanes::Mask rooted;
        const RootLanes root = CurveQuadraticRoot(k, ratio, rooted);
        ratio.Store(&ratios[first]);
        root.Store(celsius + first);
        settledBits[first / kRootWidth] = rooted.Bits();
        // Without a branch, which the lanes below R0 would make
        // unpredictable.
        const unsigned below = (rooted && ratio < 1.0).Bits();
        for (std::size_t lane = 0; lane < kRootWidth; ++lane) {
            belowOne[newtons] = static_cast<std::uint16_t>(first + lane);
            newtons += (below >> lane) & 1;
        }
    }
    // The last lanes repeat the last value, which gives the same bits twice.
    for (std::size_t j = newtons; newtons > 0 && j % kNewtonWidth != 0; ++j) {
        belowOne[j] = belowOne[newtons - 1];
    }
    for (std::size_t j = 0; j < newtons; j += kNewtonWidth) {
        std::array<double, kNewtonWidth> groupRatios;
        std::array<double, kNewtonWidth> groupRoots;
        for (std::size_t lane = 0; lane < kNewtonWidth; ++lane) {
            groupRatios[lane] = ratios[belowOne[j + lane]];
            groupRoots[lane] = celsius[belowOne[j + lane]];
        }
        const NewtonLanes ratio = NewtonLanes::Load(groupRatios.data());
        CurveNewton(k, ratio, NewtonLanes::Load(groupRoots.data()), ratio < 1.0).Store(groupRoots.data());
        for (std::size_t lane = 0; lane < kNewtonWidth; ++lane) {
            celsius[belowOne[j + lane]] = groupRoots[lane];
        }
    }
    for (std::size_t first = 0; first < count; first += kRootWidth) {
        settledBits[first / kRootWidth] &= InsideCurveRange(RootLanes::Load(celsius + first)).Bits();
    }
}

}  // namespace

std::size_t ReadingsToTemperatures(const Sensor& sensor, double leadOhms, const double* ohms, double* celsius,
                                   std::size_t count)
{
    if (sensor.standard == SensorStandard::Curve) {
        return TemperaturesInBlocks<kRootWidth>(
            sensor, leadOhms, ohms, celsius, count,
            [&](const double* readings, double* results, unsigned* settledBits, std::size_t size) {
                CurveBlock(sensor, leadOhms, readings, results, settledBits, size);
            });
    }
    // The window's sensor reads the table directly, which dividing by a
    // scale of 1 would not change.
    const double scale = TableScale(sensor);
    return TemperaturesInBlocks<kTableWidth>(
        sensor, leadOhms, ohms, celsius, count,
        [&](const double* readings, double* results, unsigned* settledBits, std::size_t size) {
            if (scale == 1.0) {
                TableBlock<false>(leadOhms, scale, readings, results, settledBits, size);
            } else {
                TableBlock<true>(leadOhms, scale, readings, results, settledBits, size);
            }
        });
}

std::size_t TemperaturesToReadings(const Sensor& sensor, double leadOhms, const double* celsius, double* ohms,
                                   std::size_t count)
{
    // Plain enough to need no block form: one table read or one polynomial.
    return OneByOne(TemperatureToReading, sensor, leadOhms, celsius, ohms, count);
}
