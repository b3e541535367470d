#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Conversions between doubles and decimal text in integer arithmetic alone,
// giving the bytes that the floating-point forms of std::from_chars and
// std::to_chars give, for a standard library that lacks those forms (such
// as the one that WebAssembly builds use). number_text.cpp chooses.

// The bits of a double and the double of some bits, as std::bit_cast gives
// them.
inline std::uint64_t BitsOfDouble(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double DoubleOfBits(std::uint64_t bits)
{
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Reads unsigned decimal text: digits with an optional full stop and an
// optional exponent (e or E, an optional sign, digits), at least one digit
// before the exponent, nothing else; the syntax that ParseNumber has
// checked. Sets value to the double nearest to it, ties to even, and
// returns true. Returns false and leaves value as it was where that double
// would be an infinity, or zero for a text with a nonzero digit: what
// std::from_chars reports as result_out_of_range.
bool ReadDecimalExactly(std::string_view text, double& value);

// Appends the shortest text that reads back as value, in fixed or
// scientific notation whichever is shorter (fixed on a tie), as
// std::to_chars(first, last, value) writes it: "100", "1e+22", "0.001",
// "-0", "inf", "-nan".
void AppendShortestExactly(double value, std::string& output);

// Appends value in fixed notation with precision decimals, rounded from its
// exact value to the nearest, ties to even, as std::to_chars with
// chars_format::fixed and that precision writes it (printf's "%.*f" in the
// C locale): "-0.00", "2", "inf", "nan".
void AppendFixedExactly(double value, int precision, std::string& output);
