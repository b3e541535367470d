#include "core/conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/exact_decimal.h"
#include "core/number_text.h"
#include "core/resistance_table.h"
#include "core/table_search.h"

bool ResistanceToTemperature(double ohms, double& celsius)
{
    if (!InsideTable(ohms)) {
        return false;
    }
    celsius = InterpolatedTemperature(FindInterval(ohms), ohms);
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

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// "%.2f" of a value below 2^53 in magnitude, exactly: value * 100 rounded
// to the nearest whole number, ties to even, from the value's own bits, so
// no rounding of an intermediate product can move a result across a
// halfway point.
void AppendTwoDecimalsExactly(double value, std::string& output)
{
    const auto bits = BitsOfDouble(value);
    const bool negative = (bits >> 63) != 0;
    const auto biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biasedExponent != 0) {
        mantissa |= std::uint64_t{1} << 52;
    }
    // value = mantissa * 2^-shift, with shift >= 0 below 2^53.
    const int shift = 1075 - std::max(biasedExponent, 1);
    const std::uint64_t scaled = mantissa * 100;  // below 2^60
    std::uint64_t hundredths = 0;
    if (shift == 0) {
        hundredths = scaled;
    } else if (shift < 64) {
        hundredths = scaled >> shift;
        const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (remainder > half || (remainder == half && (hundredths & 1) != 0)) {
            ++hundredths;
        }
    }
    // A shift of 64 or more leaves less than half a hundredth: zero.
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    char* position = end - 2;
    std::memcpy(position, &kDigitPairs[2 * (hundredths % 100)], 2);
    *--position = '.';
    std::uint64_t whole = hundredths / 100;
    // Most values are small: the rest of the digits two at a time in 32 bits.
    while (whole > 0xFFFFFFFF) {
        position -= 2;
        std::memcpy(position, &kDigitPairs[2 * (whole % 100)], 2);
        whole /= 100;
    }
    auto small = static_cast<std::uint32_t>(whole);
    while (small >= 100) {
        position -= 2;
        std::memcpy(position, &kDigitPairs[2 * (small % 100)], 2);
        small /= 100;
    }
    if (small >= 10) {
        position -= 2;
        std::memcpy(position, &kDigitPairs[2 * small], 2);
    } else {
        *--position = static_cast<char>('0' + small);
    }
    if (negative) {
        *--position = '-';
    }
    output.append(position, static_cast<std::size_t>(end - position));
}

constexpr double kExactFormattingLimit = 9007199254740992.0;  // 2^53

}  // namespace

std::string FormatTwoDecimals(double value)
{
    std::string text;
    AppendTwoDecimals(value, text);
    return text;
}

void AppendTwoDecimals(double value, std::string& output)
{
    if (std::isnan(value)) {
        output += "nan";
        return;
    }
    if (std::fabs(value) < kExactFormattingLimit) {
        AppendTwoDecimalsExactly(value, output);
        return;
    }
    AppendFixedNotation(value, 2, output);
}

void AppendFixedDecimals(double value, int decimals, std::string& output)
{
    if (std::isnan(value)) {
        output += "nan";
        return;
    }
    AppendFixedNotation(value, decimals, output);
}
