#include "core/resistance_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace {

// The rule the table follows, derived here on its own: the Callendar-Van
// Dusen curve of IEC 751:1983 rounded to hundredths, plus 0.01 ohm at ten
// temperatures.
const std::set<int> kRaisedTemperatures = {428, 594, 638, 679, 685, 745, 777, 788, 820, 840};

long HundredthsFromCurve(int temperature)
{
    const double r0 = 100.0;
    const double a = 3.90802e-3;
    const double b = -5.802e-7;
    const double c = -4.27350e-12;
    const double t = temperature;
    double resistance = r0 * (1 + a * t + b * t * t);
    if (temperature < 0) {
        resistance = r0 * (1 + a * t + b * t * t + c * (t - 100) * t * t * t);
    }
    return std::lround(resistance * 100);
}

double ReadDecimalText(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string TwoDecimalText(long hundredths)
{
    const long fraction = hundredths % 100;
    std::string text = std::to_string(hundredths / 100);
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    text += static_cast<char>('0' + fraction % 10);
    return text;
}

TEST(ResistanceTable, EveryEntryIsTheRuleReadFromItsTwoDecimalText)
{
    for (int index = 0; index < static_cast<int>(kResistanceTableSize); ++index) {
        const int temperature = index - kResistanceTableOffset;
        long hundredths = HundredthsFromCurve(temperature);
        if (kRaisedTemperatures.count(temperature) != 0) {
            ++hundredths;
        }
        const double expected = ReadDecimalText(TwoDecimalText(hundredths));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(g_resistanceTable[index]), std::bit_cast<std::uint64_t>(expected))
            << temperature << " degrees: " << g_resistanceTable[index] << " against " << TwoDecimalText(hundredths);
    }
}

TEST(ResistanceTable, PrintedSamplesAndExceptionsWithTheirNeighbours)
{
    struct Sample {
        int temperature;
        const char* ohms;
    };
    const Sample samples[] = {
        {-200, "18.49"}, {-199, "18.93"}, {-150, "39.71"}, {-100, "60.25"}, {-50, "80.31"},  {-1, "99.61"},
        {0, "100.00"},   {1, "100.39"},   {50, "119.40"},  {100, "138.50"}, {200, "175.84"}, {300, "212.02"},
        {400, "247.04"}, {500, "280.90"}, {600, "313.59"}, {700, "345.13"}, {800, "375.51"}, {846, "389.09"},
        {849, "389.97"}, {850, "390.26"}, {427, "256.29"}, {428, "256.64"}, {429, "256.98"}, {594, "311.67"},
        {638, "325.72"}, {679, "338.61"}, {685, "340.48"}, {745, "358.95"}, {777, "368.63"}, {788, "371.93"},
        {819, "381.15"}, {820, "381.45"}, {821, "381.74"}, {840, "387.34"},
    };
    for (const Sample& sample : samples) {
        EXPECT_EQ(g_resistanceTable[sample.temperature + kResistanceTableOffset], ReadDecimalText(sample.ohms))
            << sample.temperature << " degrees";
    }
    EXPECT_EQ(g_resistanceTable[200], 100.0);
    EXPECT_EQ(g_resistanceTable[300], 138.5);
}

TEST(ResistanceTable, StrictlyIncreasingInStepsFrom029To044Ohm)
{
    for (std::size_t index = 1; index < kResistanceTableSize; ++index) {
        const double step = g_resistanceTable[index] - g_resistanceTable[index - 1];
        const long hundredths = std::lround(step * 100);
        EXPECT_GT(step, 0.0) << index;
        EXPECT_GE(hundredths, 29) << index;
        // The widest step lies only between -200 and -199 degrees.
        EXPECT_LE(hundredths, index == 1 ? 44 : 43) << index;
    }
    EXPECT_EQ(std::lround((g_resistanceTable[1] - g_resistanceTable[0]) * 100), 44);
    EXPECT_EQ(std::lround((g_resistanceTable[1050] - g_resistanceTable[1049]) * 100), 29);
}

}  // namespace
