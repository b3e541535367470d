#include "core/conversion.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <locale>
#include <random>
#include <stdexcept>
#include <string>

#include "core/number_text.h"
#include "core/resistance_table.h"
#include "tests/core/reference_scan.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Exact comparison: the same bits, so -0.0 and 0.0 differ too.
::testing::AssertionResult SameDouble(double actual, double expected)
{
    if (std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(expected)) {
        return ::testing::AssertionSuccess();
    }
    char text[128];
    std::snprintf(text, sizeof text, "%.17g, expected %.17g", actual, expected);
    return ::testing::AssertionFailure() << text;
}

TEST(ResistanceToTemperature, ConvertsInsideTheDomainExactly)
{
    struct Case {
        double ohms;
        double celsius;
        const char* text;
    };
    const Case cases[] = {
        {100.0, 0.0, "0.00"},
        {18.49, -200.0, "-200.00"},
        {18.5, -199.97727272727272, "-199.98"},
        {138.5, 100.0, "100.00"},
        {150.0, 130.47368421052633, "130.47"},
        {200.0, 266.4166666666667, "266.42"},
        {300.0, 558.0, "558.00"},
        {99.999, -0.0025641025641147674, "-0.00"},
        {390.25, 849.9655172413793, "849.97"},
        {52.67, -118.625, "-118.62"},
    };
    for (const Case& c : cases) {
        double celsius = 12.3;
        EXPECT_TRUE(ResistanceToTemperature(c.ohms, celsius)) << c.ohms;
        EXPECT_TRUE(SameDouble(celsius, c.celsius)) << c.ohms;
        EXPECT_EQ(FormatTwoDecimals(celsius), c.text) << c.ohms;
    }
}

TEST(ResistanceToTemperature, LeavesTheTemperatureAloneOutsideTheDomain)
{
    const double outside[] = {390.26,     18.48,  kNaN, -kNaN,  kInfinity,
                              -kInfinity, 1000.0, 0.0,  -100.0, std::nextafter(18.49, 0.0)};
    for (const double ohms : outside) {
        double celsius = 12.3;
        EXPECT_FALSE(ResistanceToTemperature(ohms, celsius)) << ohms;
        EXPECT_TRUE(SameDouble(celsius, 12.3)) << ohms;
    }
}

TEST(ResistanceToTemperature, EveryEntryGivesItsWholeDegree)
{
    for (int index = 0; index < static_cast<int>(kResistanceTableSize) - 1; ++index) {
        double celsius = kNaN;
        ASSERT_TRUE(ResistanceToTemperature(g_resistanceTable[index], celsius));
        EXPECT_TRUE(SameDouble(celsius, index - kResistanceTableOffset));
    }
}

TEST(ResistanceToTemperature, FindsTheSameIntervalAsTheLinearScan)
{
    auto agree = [](double ohms) {
        double fast = 1.5;
        double reference = 1.5;
        const bool fastFound = ResistanceToTemperature(ohms, fast);
        const bool referenceFound = ReferenceResistanceToTemperature(ohms, reference);
        return fastFound == referenceFound &&
               std::bit_cast<std::uint64_t>(fast) == std::bit_cast<std::uint64_t>(reference);
    };
    for (int hundredths = 1700; hundredths <= 40000; ++hundredths) {
        const double ohms = *ParseNumber(std::to_string(hundredths / 100) + "." +
                                         std::to_string(hundredths % 100 / 10) + std::to_string(hundredths % 10));
        EXPECT_TRUE(agree(ohms)) << ohms;
    }
    for (const double entry : g_resistanceTable) {
        EXPECT_TRUE(agree(entry)) << entry;
        EXPECT_TRUE(agree(std::nextafter(entry, -kInfinity))) << entry;
        EXPECT_TRUE(agree(std::nextafter(entry, kInfinity))) << entry;
    }
}

TEST(TemperatureToResistance, InterpolatesInsideTheDomainExactly)
{
    struct Case {
        double celsius;
        double ohms;
        const char* text;
    };
    const Case cases[] = {
        {0.0, 100.0, "100.00"},
        {-0.0, 100.0, "100.00"},
        {-200.0, 18.49, "18.49"},
        {850.0, 390.26, "390.26"},
        {-0.5, 99.805, "99.81"},
        {-199.5, 18.71, "18.71"},
        {2.5, 100.975, "100.97"},
        {25.3, 109.84700000000001, "109.85"},
        {100.5, 138.69, "138.69"},
        {849.5, 390.115, "390.12"},
        {849.99, 390.2571, "390.26"},
        {-185.75, 24.625, "24.62"},
        // The step times the fraction, rounded, then the entry added: a
        // fused multiply-add would give 109.62740000000001.
        {24.73, 109.62739999999999, "109.63"},
        // So close to zero that the fraction of the degree rounds to 1: the
        // interpolation lands exactly on the entry of 0 degrees.
        {-1e-17, 100.0, "100.00"},
    };
    for (const Case& c : cases) {
        const double ohms = TemperatureToResistance(c.celsius);
        EXPECT_TRUE(SameDouble(ohms, c.ohms)) << c.celsius;
        EXPECT_EQ(FormatTwoDecimals(ohms), c.text) << c.celsius;
    }
}

TEST(TemperatureToResistance, GivesNoResistanceOutsideTheDomain)
{
    const double outside[] = {std::nextafter(-200.0, -kInfinity),
                              std::nextafter(850.0, kInfinity),
                              -273.15,
                              1e300,
                              kNaN,
                              kInfinity,
                              -kInfinity};
    for (const double celsius : outside) {
        EXPECT_TRUE(std::isnan(TemperatureToResistance(celsius))) << celsius;
    }
}

TEST(FormatTwoDecimals, RendersAsPrintfDoesInTheCLocale)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0.00"},
        {-0.0, "-0.00"},
        {-0.0026, "-0.00"},
        {0.005, "0.01"},  // the double nearest 0.005 lies above it
        {100.975, "100.97"},
        {99.805, "99.81"},
        {1234567.891, "1234567.89"},
        {1e22, "10000000000000000000000.00"},
        {-118.625, "-118.62"},  // exactly halfway: ties go to even
        {24.625, "24.62"},
        {kInfinity, "inf"},
        {-kInfinity, "-inf"},
        {kNaN, "nan"},
        {-kNaN, "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTwoDecimals(c.value), c.text);
        if (std::isfinite(c.value)) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.2f", c.value);
            EXPECT_EQ(FormatTwoDecimals(c.value), expected);
        }
    }
    const double largest = std::numeric_limits<double>::max();
    char expected[512];
    std::snprintf(expected, sizeof expected, "%.2f", -largest);
    EXPECT_EQ(FormatTwoDecimals(-largest), expected);
}

TEST(FormatTwoDecimals, KeepsTheFullStopUnderACommaLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    // The same locale by its Linux and by its Windows name.
    const char* name = nullptr;
    for (const char* candidate : {"de_DE.UTF-8", "German_Germany.1252"}) {
        if (std::setlocale(LC_ALL, candidate) != nullptr) {
            name = candidate;
            break;
        }
    }
    if (name == nullptr) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not generated on this machine (scripts/setup generates it)";
    }
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    EXPECT_STREQ(printed, "1,50") << "the locale should use a decimal comma";
    // Not every standard library has named C++ locales; the C one is what
    // printf reads.
    try {
        std::locale::global(std::locale(name));
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(FormatTwoDecimals(1234.5), "1234.50");
    EXPECT_EQ(FormatTwoDecimals(-0.5), "-0.50");
    EXPECT_EQ(ParseNumber("1234.5"), 1234.5);
    EXPECT_EQ(ParseNumber("1234,5"), std::nullopt);
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, saved.c_str());
}

std::string ThroughTheBoxes(const std::string& text, bool fromResistance)
{
    // Each press reads the other box's two-decimal text back in.
    const double value = *ParseNumber(text);
    if (fromResistance) {
        double celsius = 0.0;
        EXPECT_TRUE(ResistanceToTemperature(value, celsius)) << text;
        return FormatTwoDecimals(celsius);
    }
    return FormatTwoDecimals(TemperatureToResistance(value));
}

TEST(RoundTrip, EveryTwoDecimalResistanceComesBack)
{
    for (int hundredths = 1849; hundredths <= 39025; ++hundredths) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
        const std::string temperature = ThroughTheBoxes(text, true);
        ASSERT_EQ(ThroughTheBoxes(temperature, false), text) << "via " << temperature;
    }
    EXPECT_EQ(ThroughTheBoxes("150", true), "130.47");
    EXPECT_EQ(ThroughTheBoxes("130.47", false), "150.00");
}

TEST(RoundTrip, SomeTemperaturesDoNotComeBack)
{
    EXPECT_EQ(ThroughTheBoxes("25.3", false), "109.85");
    EXPECT_EQ(ThroughTheBoxes("109.85", true), "25.31");
    EXPECT_EQ(ThroughTheBoxes("-0.5", false), "99.81");
    EXPECT_EQ(ThroughTheBoxes("99.81", true), "-0.49");
    EXPECT_EQ(ThroughTheBoxes("849.99", false), "390.26");
    // 390.26 finds no interval, so the temperature stays as it was.
    double celsius = 849.99;
    EXPECT_FALSE(ResistanceToTemperature(*ParseNumber("390.26"), celsius));
    EXPECT_EQ(FormatTwoDecimals(celsius), "849.99");
}

}  // namespace

namespace {

TEST(FormatTwoDecimals, AgreesWithPrintfAcrossMagnitudesAndTies)
{
    std::mt19937_64 generator(751);
    auto check = [](double value) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%.2f", value);
        return FormatTwoDecimals(value) == expected;
    };
    // Random bit patterns cover every exponent, subnormals included.
    for (int i = 0; i < 200000; ++i) {
        const double value = std::bit_cast<double>(generator());
        if (!std::isnan(value) && !std::isinf(value)) {
            ASSERT_TRUE(check(value)) << value;
        }
    }
    // Values like the program's: random, and on and around every
    // thousandth, where halfway cases live.
    std::uniform_real_distribution<double> around(-1000.0, 1000.0);
    for (int i = 0; i < 200000; ++i) {
        ASSERT_TRUE(check(around(generator)));
    }
    for (int thousandths = -2000000; thousandths <= 2000000; thousandths += 7) {
        const double value = thousandths / 1000.0;
        ASSERT_TRUE(check(value)) << value;
        ASSERT_TRUE(check(std::nextafter(value, 1e9))) << value;
        ASSERT_TRUE(check(std::nextafter(value, -1e9))) << value;
    }
    // Exact ties go to the even hundredth; limits of the exact path.
    for (const double value : {0.125, 0.375, -0.125, 2.5e-3, 0.005, 5e-324, 4503599627370495.5, 9007199254740991.0,
                               9007199254740992.0, 9007199254740993.0, 1e16, -1e300}) {
        EXPECT_TRUE(check(value)) << value;
    }
}

}  // namespace
