#pragma once

// ResistanceToTemperature's steps: the interval of the 1983 table that
// holds a resistance, found through buckets, and the interpolation in it.
// Written once over the type of value, a double for one value and Lanes
// for the values of an array, which then get the same bits.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/lanes.h"
#include "core/resistance_table.h"
#include "core/sensor.h"

inline constexpr double kLowestTableOhms = g_resistanceTable[0];
inline constexpr double kHighestTableOhms = g_resistanceTable[kResistanceTableSize - 1];

// Buckets a quarter of an ohm wide, narrower than the smallest step of the
// table (0.29 ohm), so that the interval of a resistance is the one its
// bucket starts in or the next.
inline constexpr double kBucketsPerOhm = 4.0;
inline constexpr std::size_t kBucketCount =
    static_cast<std::size_t>((kHighestTableOhms - kLowestTableOhms) * kBucketsPerOhm) + 1;

// For each bucket, the interval its lower end lies in.
constexpr std::array<std::int32_t, kBucketCount> BuildFirstIntervalOfBucket()
{
    std::array<std::int32_t, kBucketCount> firstInterval{};
    std::size_t interval = 0;
    for (std::size_t bucket = 0; bucket < kBucketCount; ++bucket) {
        const double start = kLowestTableOhms + static_cast<double>(bucket) / kBucketsPerOhm;
        while (interval + 1 < kResistanceTableSize - 1 && g_resistanceTable[interval + 1] <= start) {
            ++interval;
        }
        firstInterval[bucket] = static_cast<std::int32_t>(interval);
    }
    return firstInterval;
}

inline constexpr std::array<std::int32_t, kBucketCount> kFirstIntervalOfBucket = BuildFirstIntervalOfBucket();

// The table's entries and the last once more, so that the entry after the
// next of any bucket's first interval can be read: it only counts when the
// next interval holds a resistance, which the last one never does.
constexpr std::array<double, kResistanceTableSize + 1> BuildEntriesAndLastAgain()
{
    std::array<double, kResistanceTableSize + 1> entries{};
    for (std::size_t i = 0; i < kResistanceTableSize; ++i) {
        entries[i] = g_resistanceTable[i];
    }
    entries[kResistanceTableSize] = g_resistanceTable[kResistanceTableSize - 1];
    return entries;
}

inline constexpr std::array<double, kResistanceTableSize + 1> kEntriesAndLastAgain = BuildEntriesAndLastAgain();

// SensorTemperature divides a reading by R0/100 to read the table. Exact
// for R0 = 100, so the default sensor's results are the window's bit for
// bit; 500 and 1000 give exact scales too.
inline double TableScale(const Sensor& sensor)
{
    return sensor.nominalOhms / 100.0;
}

// Where ohms lies in [18.49, 390.26), the table's range; the comparisons
// also turn a NaN away, as none holds with it.
template <class Value>
[[gnu::always_inline]] inline MaskOf<Value> InsideTable(Value ohms)
{
    return kLowestTableOhms <= ohms && ohms < kHighestTableOhms;
}

// The bucket of ohms, inside the table, before it is rounded toward zero.
template <class Value>
[[gnu::always_inline]] inline Value BucketOffset(Value ohms)
{
    return (ohms - kLowestTableOhms) * kBucketsPerOhm;
}

inline std::int32_t FirstIntervalOfBucket(std::int32_t bucket)
{
    return kFirstIntervalOfBucket[std::min(static_cast<std::size_t>(bucket), kBucketCount - 1)];
}

// An interval of the table: from its lower entry to the next, at the
// whole degrees of the lower one.
template <class Value>
struct TableInterval {
    Value wholeDegrees;
    Value lower;
    Value upper;
};

inline TableInterval<double> IntervalOfTable(int interval)
{
    return {static_cast<double>(interval - kResistanceTableOffset), g_resistanceTable[interval],
            g_resistanceTable[interval + 1]};
}

// The interval of ohms, inside the table, as its bucket tells it: the
// bucket's first interval or the next, from the entries of both, read at
// once. Should the rounding of the offset have picked a neighbouring
// bucket, IntervalHolds says that it is not the one.
template <class Value>
[[gnu::always_inline]] inline TableInterval<Value> BucketInterval(const std::int32_t* firstIntervals, Value ohms)
{
    const Value firstWholeDegrees = FromIntegers<Value>(firstIntervals) - kResistanceTableOffset;
    const Value lower = Gather<Value>(kEntriesAndLastAgain.data(), firstIntervals);
    const Value middle = Gather<Value>(kEntriesAndLastAgain.data() + 1, firstIntervals);
    const Value upper = Gather<Value>(kEntriesAndLastAgain.data() + 2, firstIntervals);
    const MaskOf<Value> next = middle <= ohms;
    return {firstWholeDegrees + Select(next, Value(1.0), Value(0.0)), Select(next, middle, lower),
            Select(next, upper, middle)};
}

// Whether the interval holds ohms; the entries strictly increase, so at
// most one interval does.
template <class Value>
[[gnu::always_inline]] inline MaskOf<Value> IntervalHolds(const TableInterval<Value>& interval, Value ohms)
{
    return interval.lower <= ohms && ohms < interval.upper;
}

// The interval that holds ohms, inside the table.
inline TableInterval<double> FindInterval(double ohms)
{
    const std::int32_t first = FirstIntervalOfBucket(static_cast<std::int32_t>(BucketOffset(ohms)));
    const TableInterval<double> interval = BucketInterval(&first, ohms);
    if (IntervalHolds(interval, ohms)) {
        return interval;
    }
    int index = first;
    while (g_resistanceTable[index] > ohms) {
        --index;
    }
    while (g_resistanceTable[index + 1] <= ohms) {
        ++index;
    }
    return IntervalOfTable(index);
}

// The temperature at ohms in an interval: its whole degrees plus the offset
// from its lower entry divided by its step, in that order.
template <class Value>
[[gnu::always_inline]] inline Value InterpolatedTemperature(const TableInterval<Value>& interval, Value ohms)
{
    const Value offset = ohms - interval.lower;
    const Value step = interval.upper - interval.lower;
    return interval.wholeDegrees + offset / step;
}
