#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The usual text, [sign]digits[.digits] in ASCII with at most 15 digits and
// nothing else, read in one pass as a quotient of two exact doubles: the
// digits as a whole number with the sign, and the power of ten of the
// fraction digits. Their one division rounds correctly (Clinger's fast
// path) and gives what ParseNumber gives. False for any other text, which
// ParseNumber reads in full.
inline bool ParsePlainDecimal(std::string_view text, double& numerator, double& denominator)
{
    constexpr int kMaximumExactDigits = 15;
    const char* position = text.data();
    const char* const end = position + text.size();
    bool negative = false;
    if (position != end && (*position == '-' || *position == '+')) {
        negative = *position == '-';
        ++position;
    }
    std::uint64_t significand = 0;
    const char* const digitsBegin = position;
    while (position != end && static_cast<unsigned>(*position - '0') < 10) {
        significand = significand * 10 + static_cast<unsigned>(*position - '0');
        ++position;
    }
    int digits = static_cast<int>(position - digitsBegin);
    int fractionDigits = 0;
    if (position != end && *position == '.') {
        ++position;
        const char* const fractionBegin = position;
        while (position != end && static_cast<unsigned>(*position - '0') < 10) {
            significand = significand * 10 + static_cast<unsigned>(*position - '0');
            ++position;
        }
        fractionDigits = static_cast<int>(position - fractionBegin);
        digits += fractionDigits;
    }
    if (position != end || digits == 0 || digits > kMaximumExactDigits) {
        return false;
    }
    const auto magnitude = static_cast<double>(significand);
    numerator = negative ? -magnitude : magnitude;
    denominator = kExactPowersOfTen[fractionDigits];
    return true;
}

// Reads a number as a box holds it, in UTF-8: optional leading and trailing
// blanks, an optional sign, digits with an optional full stop, an optional
// exponent. Full-width digits, full stop and signs count as their ASCII
// forms. Anything else (empty text, "inf", "nan", hexadecimal, a comma,
// a value beyond the double range) is not a number.
std::optional<double> ParseNumber(std::string_view text);

// The shortest text that reads back as the same double (100.0 gives "100").
std::string FormatShortest(double value);

// Appends value in fixed notation with precision decimals, 0 to 20, as printf's
// "%.*f" writes it in the C locale, and "inf", "-inf", "nan" or "-nan"
// for a value that is not finite.
void AppendFixedNotation(double value, int precision, std::string& output);
