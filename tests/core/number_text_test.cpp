#include "core/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

TEST(ParseNumber, ReadsTheBoxSyntax)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"100", 100.0},
        {"0", 0.0},
        {"-200", -200.0},
        {"+25", 25.0},
        {"18.49", 18.49},
        {"1.", 1.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"1e2", 100.0},
        {"1.5E-3", 0.0015},
        {"2e+1", 20.0},
        {"  150  ", 150.0},
        {"\t150\t", 150.0},
        {"007", 7.0},
        {"1e-400", 0.0},  // too small to hold rounds to zero
        {"0e99999999999999999999", 0.0},
        {"\xEF\xBC\x91\xEF\xBC\x95\xEF\xBC\x90", 150.0},             // full-width 150
        {"０１２３４５６７８９", 123456789.0},                       // every full-width digit
        {"\xEF\xBC\x8D\xEF\xBC\x90\xEF\xBC\x8E\xEF\xBC\x95", -0.5},  // full-width -0.5
        {"\xEF\xBC\x8B\xEF\xBC\x92", 2.0},                           // full-width +2
        {"\xE3\x80\x80"
         "12.5\xE3\x80\x80",
         12.5},  // ideographic spaces
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
    };
    for (const Case& c : cases) {
        const std::optional<double> value = ParseNumber(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*value), std::bit_cast<std::uint64_t>(c.value)) << c.text;
    }
    EXPECT_TRUE(std::signbit(*ParseNumber("-0")));
    EXPECT_TRUE(std::signbit(*ParseNumber("-1e-400")));

    // Overflow and underflow follow the value's whole decimal exponent:
    // digits before the full stop, zeros after it, and the exponent.
    const std::string zeros(100000, '0');
    EXPECT_EQ(ParseNumber("0." + zeros + "1e1000000"), std::nullopt);  // 1e899999
    EXPECT_EQ(ParseNumber("1" + zeros + "e-1000000"), 0.0);            // 1e-899900
    EXPECT_EQ(ParseNumber("0." + zeros + "25e100001"), 2.5);
}

TEST(ParseNumber, RefusesWhatIsNotANumber)
{
    const char* texts[] = {
        "",
        " ",
        ".",
        "-",
        "+",
        "e5",
        "1e",
        "1e+",
        "1.2.3",
        "12,5",
        "1 2",
        "- 5",
        "--5",
        "+-5",
        "inf",
        "-inf",
        "infinity",
        "nan",
        "NaN",
        "0x1A",
        "0x1p3",
        "1f",
        "abc",
        "150Ω",
        "1e309",
        "-1e309",
        "1"
        "\xEF\xBC\x8C"
        "5",             // full-width comma
        "\xE4\xB8\x80",  // the Chinese numeral one
        "\xEF\xBC",      // a cut-off UTF-8 sequence
        "5\x80",
    };
    for (const char* text : texts) {
        EXPECT_EQ(ParseNumber(text), std::nullopt) << text;
    }
    EXPECT_EQ(ParseNumber(std::string_view("1\0"
                                           "2",
                                           3)),
              std::nullopt);
}

TEST(FormatShortest, GivesTheShortestTextThatReadsBack)
{
    EXPECT_EQ(FormatShortest(100.0), "100");
    EXPECT_EQ(FormatShortest(0.0), "0");
    EXPECT_EQ(FormatShortest(-0.0), "-0");
    EXPECT_EQ(FormatShortest(130.47368421052633), "130.47368421052633");
    EXPECT_EQ(FormatShortest(0.1), "0.1");
    for (const double value : {1e300, 5e-324, -123.456, 1e21}) {
        EXPECT_EQ(ParseNumber(FormatShortest(value)), value) << FormatShortest(value);
    }
}

}  // namespace

namespace {

TEST(ParseNumber, ReadsDecimalTextAsFromCharsDoes)
{
    std::mt19937_64 generator(1983);
    auto check = [](const std::string& text) {
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const std::optional<double> value = ParseNumber(text);
        return value && std::bit_cast<std::uint64_t>(*value) == std::bit_cast<std::uint64_t>(expected);
    };
    std::uniform_int_distribution<int> digitCount(1, 20);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const int whole = digitCount(generator) - 1;
        const int fraction = digitCount(generator) - 1;
        for (int d = 0; d < whole; ++d) {
            text += static_cast<char>('0' + digit(generator));
        }
        if (fraction > 0 || whole == 0) {
            text += '.';
            for (int d = 0; d < std::max(fraction, 1); ++d) {
                text += static_cast<char>('0' + digit(generator));
            }
        }
        if (i % 3 == 0) {
            text += 'e';
            text += std::to_string(exponent(generator));
        }
        ASSERT_TRUE(check(text)) << text;
    }
    for (const char* text : {"0.1", "0.3", "1e22", "1e23", "123456789012345", "1234567890123456", "9007199254740993",
                             "0.000000000000000000001", "4.9e-324", "2.2250738585072011e-308", "18.49", "390.26"}) {
        EXPECT_TRUE(check(text)) << text;
    }
}

}  // namespace
