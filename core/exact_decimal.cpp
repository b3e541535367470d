#include "core/exact_decimal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "core/number_text.h"

namespace {

// The exact decimal form of any double has at most 767 significant digits,
// so within this many a decimal's rounding to a double is exact; digits
// beyond it are kept only as whether any was not zero.
constexpr int kMostDigits = 800;
// A digit shifted by this many bits, plus a carry, still fits in 64 bits.
constexpr int kMostShift = 60;

constexpr int kMantissaBits = 52;
constexpr int kExponentBias = 1023;
constexpr int kLargestBiasedExponent = 0x7FF;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kMantissaBits;
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

constexpr int kLargestExactPower = static_cast<int>(std::size(kExactPowersOfTen)) - 1;
constexpr int kMostExactDigits = 15;

// The decimal 0.d1 d2 d3 ... times 10^point, held as digit values without
// leading or trailing zeros (no digits at all for zero).
struct Decimal {
    std::array<std::uint8_t, kMostDigits> digits;
    int count = 0;
    int point = 0;
    // Nonzero digits were dropped beyond the last one held.
    bool truncated = false;

    void Assign(std::uint64_t value);
    // Multiplies or divides by 2^bits, any number of bits.
    void Shift(int bits);
    // The whole number nearest to the decimal, ties to even; for a decimal
    // below 2^64.
    std::uint64_t RoundedInteger() const;
    bool RoundsUpAt(int position) const;
    // Drops the trailing zero digits.
    void Trim();

private:
    void ShiftLeft(int bits);
    void ShiftRight(int bits);
};

void Decimal::Trim()
{
    while (count > 0 && digits[static_cast<std::size_t>(count - 1)] == 0) {
        --count;
    }
    if (count == 0) {
        point = 0;
    }
}

void Decimal::Assign(std::uint64_t value)
{
    std::array<std::uint8_t, 20> reversed{};
    int length = 0;
    for (; value > 0; value /= 10) {
        reversed[static_cast<std::size_t>(length++)] = static_cast<std::uint8_t>(value % 10);
    }
    for (int i = 0; i < length; ++i) {
        digits[static_cast<std::size_t>(i)] = reversed[static_cast<std::size_t>(length - 1 - i)];
    }
    count = length;
    point = length;
    truncated = false;
    Trim();
}

void Decimal::ShiftLeft(int bits)
{
    // Built from the last digit towards the first, which may carry into up
    // to 19 new leading digits.
    std::array<std::uint8_t, kMostDigits + 20> product;
    std::size_t write = product.size();
    std::uint64_t carry = 0;
    for (int read = count - 1; read >= 0; --read) {
        carry += std::uint64_t{digits[static_cast<std::size_t>(read)]} << bits;
        product[--write] = static_cast<std::uint8_t>(carry % 10);
        carry /= 10;
    }
    for (; carry > 0; carry /= 10) {
        product[--write] = static_cast<std::uint8_t>(carry % 10);
    }
    const auto length = static_cast<int>(product.size() - write);
    point += length - count;
    count = std::min(length, kMostDigits);
    std::memcpy(digits.data(), product.data() + write, static_cast<std::size_t>(count));
    if (std::any_of(product.begin() + static_cast<std::ptrdiff_t>(write) + count, product.end(),
                    [](std::uint8_t digit) { return digit != 0; })) {
        truncated = true;
    }
    Trim();
}

void Decimal::ShiftRight(int bits)
{
    int read = 0;
    int write = 0;
    std::uint64_t remainder = 0;
    // Enough leading digits to give a first digit of the quotient.
    for (; (remainder >> bits) == 0; ++read) {
        if (read >= count) {
            if (remainder == 0) {
                count = 0;
                point = 0;
                return;
            }
            while ((remainder >> bits) == 0) {
                remainder *= 10;
                ++read;
            }
            break;
        }
        remainder = remainder * 10 + digits[static_cast<std::size_t>(read)];
    }
    point -= read - 1;
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    for (; read < count; ++read) {
        const std::uint64_t digit = remainder >> bits;
        remainder &= mask;
        digits[static_cast<std::size_t>(write++)] = static_cast<std::uint8_t>(digit);
        remainder = remainder * 10 + digits[static_cast<std::size_t>(read)];
    }
    for (; remainder > 0; remainder *= 10) {
        const std::uint64_t digit = remainder >> bits;
        remainder &= mask;
        if (write < kMostDigits) {
            digits[static_cast<std::size_t>(write++)] = static_cast<std::uint8_t>(digit);
        } else if (digit > 0) {
            truncated = true;
        }
    }
    count = write;
    Trim();
}

void Decimal::Shift(int bits)
{
    while (bits > 0) {
        const int step = std::min(bits, kMostShift);
        ShiftLeft(step);
        bits -= step;
    }
    while (bits < 0) {
        const int step = std::min(-bits, kMostShift);
        ShiftRight(step);
        bits += step;
    }
}

bool Decimal::RoundsUpAt(int position) const
{
    if (position < 0 || position >= count) {
        return false;
    }
    const std::uint8_t digit = digits[static_cast<std::size_t>(position)];
    if (digit == 5 && position + 1 == count) {
        // Exactly halfway, unless digits were dropped: to even.
        return truncated || (position > 0 && digits[static_cast<std::size_t>(position - 1)] % 2 == 1);
    }
    return digit >= 5;
}

std::uint64_t Decimal::RoundedInteger() const
{
    std::uint64_t value = 0;
    int i = 0;
    for (; i < point && i < count; ++i) {
        value = value * 10 + digits[static_cast<std::size_t>(i)];
    }
    for (; i < point; ++i) {
        value *= 10;
    }
    return RoundsUpAt(point) ? value + 1 : value;
}

// The decimal's double, or false where it rounds to an infinity or, from a
// nonzero decimal, to zero. The decimal is scaled by powers of two into
// [1/2, 1), then by 2^53 so that its rounded whole part is the mantissa.
bool ToDouble(Decimal& decimal, double& value)
{
    if (decimal.count == 0) {
        value = 0.0;
        return true;
    }
    // Beyond these the decimal is far outside the doubles.
    if (decimal.point > 310 || decimal.point < -330) {
        return false;
    }
    // Shifts that move the point by about one digit each step, 27 bits
    // (eight digits) at most, without going past [1/2, 1).
    constexpr int kShiftForDigits[] = {1, 3, 6, 9, 13, 16, 19, 23, 26};
    constexpr int kLargeShift = 27;
    constexpr int kTableSize = static_cast<int>(std::size(kShiftForDigits));
    int exponent = 0;
    while (decimal.point > 0) {
        const int bits = decimal.point >= kTableSize ? kLargeShift : kShiftForDigits[decimal.point];
        decimal.Shift(-bits);
        exponent += bits;
    }
    while (decimal.point < 0 || (decimal.point == 0 && decimal.digits[0] < 5)) {
        const int bits = -decimal.point >= kTableSize ? kLargeShift : kShiftForDigits[-decimal.point];
        decimal.Shift(bits);
        exponent -= bits;
    }
    // From [1/2, 1) to the mantissa's [1, 2).
    --exponent;
    // Below the smallest normal exponent the mantissa loses bits.
    if (exponent < 1 - kExponentBias) {
        const int bits = 1 - kExponentBias - exponent;
        decimal.Shift(-bits);
        exponent += bits;
    }
    if (exponent + kExponentBias >= kLargestBiasedExponent) {
        return false;
    }
    decimal.Shift(kMantissaBits + 1);
    std::uint64_t mantissa = decimal.RoundedInteger();
    // Rounding up may have carried into a new bit.
    if (mantissa == 2 * kHiddenBit) {
        mantissa >>= 1;
        ++exponent;
        if (exponent + kExponentBias >= kLargestBiasedExponent) {
            return false;
        }
    }
    const int biasedExponent = (mantissa & kHiddenBit) == 0 ? 0 : exponent + kExponentBias;
    const std::uint64_t bits =
        (mantissa & (kHiddenBit - 1)) | (static_cast<std::uint64_t>(biasedExponent) << kMantissaBits);
    if (bits == 0) {
        return false;
    }
    value = DoubleOfBits(bits);
    return true;
}

// value = mantissa * 2^exponent, for a finite value.
struct BinaryParts {
    bool negative;
    std::uint64_t mantissa;
    int exponent;
    int biasedExponent;
};

BinaryParts Split(double value)
{
    const std::uint64_t bits = BitsOfDouble(value);
    const auto biasedExponent = static_cast<int>((bits >> kMantissaBits) & kLargestBiasedExponent);
    const std::uint64_t fraction = bits & (kHiddenBit - 1);
    if (biasedExponent == 0) {
        return {(bits & kSignBit) != 0, fraction, 1 - kExponentBias - kMantissaBits, 0};
    }
    return {(bits & kSignBit) != 0, fraction | kHiddenBit, biasedExponent - kExponentBias - kMantissaBits,
            biasedExponent};
}

Decimal ExactDecimal(std::uint64_t mantissa, int exponent)
{
    Decimal decimal;
    decimal.Assign(mantissa);
    decimal.Shift(exponent);
    return decimal;
}

// Writes "inf", "-inf", "nan" or "-nan" and returns true for a value that
// is not finite.
bool AppendNotFinite(double value, std::string& output)
{
    const std::uint64_t bits = BitsOfDouble(value);
    if (((bits >> kMantissaBits) & kLargestBiasedExponent) != kLargestBiasedExponent) {
        return false;
    }
    if ((bits & kSignBit) != 0) {
        output += '-';
    }
    output += (bits & (kHiddenBit - 1)) == 0 ? "inf" : "nan";
    return true;
}

// A few leading digits of a decimal, as a candidate for the shortest text.
struct Candidate {
    std::array<std::uint8_t, 20> digits{};
    int count = 0;
    int point = 0;
};

// Compares a positive candidate with a positive decimal: negative, zero or
// positive as it is smaller, equal or greater.
int Compare(const Candidate& candidate, const Decimal& decimal)
{
    if (candidate.point != decimal.point) {
        return candidate.point < decimal.point ? -1 : 1;
    }
    const int length = std::max(candidate.count, decimal.count);
    for (int i = 0; i < length; ++i) {
        const int left = i < candidate.count ? candidate.digits[static_cast<std::size_t>(i)] : 0;
        const int right = i < decimal.count ? decimal.digits[static_cast<std::size_t>(i)] : 0;
        if (left != right) {
            return left < right ? -1 : 1;
        }
    }
    return 0;
}

// The first length digits of the decimal, rounded down or up.
Candidate Truncated(const Decimal& decimal, int length, bool up)
{
    Candidate candidate;
    candidate.count = std::min(length, decimal.count);
    candidate.point = decimal.point;
    std::memcpy(candidate.digits.data(), decimal.digits.data(), static_cast<std::size_t>(candidate.count));
    if (up) {
        int i = candidate.count - 1;
        while (i >= 0 && candidate.digits[static_cast<std::size_t>(i)] == 9) {
            --i;
        }
        if (i < 0) {
            candidate.digits[0] = 1;
            candidate.count = 1;
            ++candidate.point;
        } else {
            ++candidate.digits[static_cast<std::size_t>(i)];
            candidate.count = i + 1;
        }
    }
    while (candidate.count > 0 && candidate.digits[static_cast<std::size_t>(candidate.count - 1)] == 0) {
        --candidate.count;
    }
    return candidate;
}

// The shortest candidate strictly between the value's neighbours' midpoints
// (or on one, where the midpoint rounds to the value, to its even
// mantissa), nearest to the value where two are as short.
Candidate Shortest(const BinaryParts& parts, const Decimal& exact)
{
    // Below a power of two the next double down lies half as far away.
    const bool closerBelow = parts.mantissa == kHiddenBit && parts.biasedExponent > 1;
    const Decimal below = closerBelow ? ExactDecimal(4 * parts.mantissa - 1, parts.exponent - 2)
                                      : ExactDecimal(2 * parts.mantissa - 1, parts.exponent - 1);
    const Decimal above = ExactDecimal(2 * parts.mantissa + 1, parts.exponent - 1);
    const bool boundsIncluded = parts.mantissa % 2 == 0;
    for (int length = 1;; ++length) {
        if (length >= exact.count) {
            return Truncated(exact, length, false);
        }
        const Candidate down = Truncated(exact, length, false);
        const Candidate up = Truncated(exact, length, true);
        const int downToBelow = Compare(down, below);
        const int upToAbove = Compare(up, above);
        const bool downFits = down.count > 0 && (downToBelow > 0 || (downToBelow == 0 && boundsIncluded));
        const bool upFits = upToAbove < 0 || (upToAbove == 0 && boundsIncluded);
        if (downFits && upFits) {
            // The nearer one: by the dropped digits against one half.
            return exact.RoundsUpAt(length) ? up : down;
        }
        if (downFits) {
            return down;
        }
        if (upFits) {
            return up;
        }
    }
}

void AppendDigits(const std::uint8_t* digits, int count, std::string& output)
{
    for (int i = 0; i < count; ++i) {
        output += static_cast<char>('0' + digits[i]);
    }
}

void AppendZeros(int count, std::string& output)
{
    output.append(static_cast<std::size_t>(std::max(count, 0)), '0');
}

}  // namespace

bool ReadDecimalExactly(std::string_view text, double& result)
{
    Decimal decimal;
    std::size_t position = 0;
    bool seenStop = false;
    std::int64_t point = 0;
    for (; position < text.size(); ++position) {
        const char c = text[position];
        if (c == '.') {
            seenStop = true;
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        if (c == '0' && decimal.count == 0) {
            point -= seenStop ? 1 : 0;
            continue;
        }
        point += seenStop ? 0 : 1;
        if (decimal.count < kMostDigits) {
            decimal.digits[static_cast<std::size_t>(decimal.count++)] = static_cast<std::uint8_t>(c - '0');
        } else if (c != '0') {
            decimal.truncated = true;
        }
    }
    if (position < text.size()) {
        ++position;  // the exponent's e or E
        bool negative = false;
        if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
            negative = text[position] == '-';
            ++position;
        }
        // Saturated: far beyond this every value is out of range.
        constexpr std::int64_t kExponentLimit = std::int64_t{1} << 40;
        std::int64_t exponent = 0;
        for (; position < text.size(); ++position) {
            exponent = std::min(exponent * 10 + (text[position] - '0'), kExponentLimit);
        }
        point += negative ? -exponent : exponent;
    }
    if (decimal.count == 0) {
        result = 0.0;
        return true;
    }
    // Still far outside the doubles, and small enough for an int.
    constexpr std::int64_t kPointLimit = 100000;
    decimal.point = static_cast<int>(std::clamp(point, -kPointLimit, kPointLimit));
    decimal.Trim();

    // Few digits and a small power of ten: one correctly rounded operation
    // on two exact doubles.
    if (decimal.count <= kMostExactDigits && !decimal.truncated) {
        const int power = decimal.point - decimal.count;
        if (power >= -kLargestExactPower && power <= kLargestExactPower) {
            std::uint64_t significand = 0;
            for (int i = 0; i < decimal.count; ++i) {
                significand = significand * 10 + decimal.digits[static_cast<std::size_t>(i)];
            }
            const auto exact = static_cast<double>(significand);
            result = power >= 0 ? exact * kExactPowersOfTen[power] : exact / kExactPowersOfTen[-power];
            return true;
        }
    }
    return ToDouble(decimal, result);
}

void AppendShortestExactly(double value, std::string& output)
{
    if (AppendNotFinite(value, output)) {
        return;
    }
    const BinaryParts parts = Split(value);
    if (parts.negative) {
        output += '-';
    }
    if (parts.mantissa == 0) {
        output += '0';
        return;
    }
    const Decimal exact = ExactDecimal(parts.mantissa, parts.exponent);
    const Candidate shortest = Shortest(parts, exact);
    const int length = shortest.count;
    const int exponent = shortest.point - 1;
    const int absoluteExponent = exponent < 0 ? -exponent : exponent;
    const int scientificLength = length + (length > 1 ? 1 : 0) + 2 + (absoluteExponent >= 100 ? 3 : 2);
    int fixedLength = 0;
    if (exponent >= length - 1) {
        fixedLength = exponent + 1;
    } else if (exponent >= 0) {
        fixedLength = length + 1;
    } else {
        fixedLength = length - exponent + 1;
    }
    if (fixedLength <= scientificLength) {
        if (exponent >= length - 1) {
            // A whole number: its exact digits, as printf gives them, which
            // past 2^53 need not end in the shortest form's zeros.
            AppendDigits(exact.digits.data(), exact.count, output);
            AppendZeros(exact.point - exact.count, output);
        } else if (exponent >= 0) {
            AppendDigits(shortest.digits.data(), shortest.point, output);
            output += '.';
            AppendDigits(shortest.digits.data() + shortest.point, length - shortest.point, output);
        } else {
            output += "0.";
            AppendZeros(-shortest.point, output);
            AppendDigits(shortest.digits.data(), length, output);
        }
        return;
    }
    AppendDigits(shortest.digits.data(), 1, output);
    if (length > 1) {
        output += '.';
        AppendDigits(shortest.digits.data() + 1, length - 1, output);
    }
    output += exponent < 0 ? "e-" : "e+";
    if (absoluteExponent < 10) {
        output += '0';
    }
    output += std::to_string(absoluteExponent);
}

void AppendFixedExactly(double value, int precision, std::string& output)
{
    if (AppendNotFinite(value, output)) {
        return;
    }
    const BinaryParts parts = Split(value);
    if (parts.negative) {
        output += '-';
    }
    const Decimal exact = ExactDecimal(parts.mantissa, parts.exponent);
    // The digits kept are those of value * 10^precision's whole part; the
    // first one dropped, and any after it, decide the rounding.
    const int kept = exact.count == 0 ? 0 : exact.point + precision;
    std::string scaled;
    for (int i = 0; i < kept; ++i) {
        scaled += static_cast<char>('0' + (i < exact.count ? exact.digits[static_cast<std::size_t>(i)] : 0));
    }
    if (exact.RoundsUpAt(kept)) {
        auto digit = scaled.rbegin();
        for (; digit != scaled.rend() && *digit == '9'; ++digit) {
            *digit = '0';
        }
        if (digit == scaled.rend()) {
            scaled.insert(scaled.begin(), '1');
        } else {
            ++*digit;
        }
    }
    // At least one whole digit and all the decimals.
    const auto width = static_cast<std::size_t>(precision) + 1;
    if (scaled.size() < width) {
        scaled.insert(0, width - scaled.size(), '0');
    }
    const std::size_t wholeDigits = scaled.size() - static_cast<std::size_t>(precision);
    output.append(scaled, 0, wholeDigits);
    if (precision > 0) {
        output += '.';
        output.append(scaled, wholeDigits, std::string::npos);
    }
}
