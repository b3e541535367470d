#include "core/conversion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/resistance_table.h"

namespace {

constexpr const double* kTableBegin = g_resistanceTable;
constexpr const double* kTableEnd = g_resistanceTable + kResistanceTableSize;

}  // namespace

bool ResistanceToTemperature(double ohms, double& celsius)
{
    // The entries strictly increase, so the one interval with
    // t[i] <= ohms < t[i + 1] is the last entry not above ohms. The negated
    // tests also turn a NaN away, as no comparison with it holds.
    if (!(g_resistanceTable[0] <= ohms) || !(ohms < g_resistanceTable[kResistanceTableSize - 1])) {
        return false;
    }
    const auto index = static_cast<int>(std::upper_bound(kTableBegin, kTableEnd, ohms) - kTableBegin) - 1;
    const double lower = g_resistanceTable[index];
    const double upper = g_resistanceTable[index + 1];
    const auto wholeDegrees = static_cast<double>(index - kResistanceTableOffset);
    const double offset = ohms - lower;
    const double step = upper - lower;
    celsius = wholeDegrees + offset / step;
    return true;
}

double TemperatureToResistance(double celsius)
{
    constexpr double lowest = -kResistanceTableOffset;
    constexpr double highest = static_cast<double>(kResistanceTableSize) - 1 - kResistanceTableOffset;
    if (!(celsius >= lowest && celsius <= highest)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double wholeDegrees = std::floor(celsius);
    const int index = static_cast<int>(wholeDegrees) + kResistanceTableOffset;
    const double fraction = celsius - wholeDegrees;
    // At a whole degree the entry itself is the result; this is also what
    // keeps 850 degrees from reading past the last entry.
    if (fraction == 0.0) {
        return g_resistanceTable[index];
    }
    const double step = g_resistanceTable[index + 1] - g_resistanceTable[index];
    const double rise = step * fraction;
    return rise + g_resistanceTable[index];
}

std::string FormatTwoDecimals(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    // The largest double has 309 integer digits; with sign, full stop and two
    // decimals the text fits comfortably.
    std::array<char, 320> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
    return std::string(buffer.data(), result.ptr);
}
