#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "convert/batch_conversion.h"

namespace {

// Lines near the usual form "[-]d...d.dd" of "%.2f", and random readings
// of it, in a random order, so that they fall anywhere in the blocks that
// the texts prepared for the usual readings read at once.
std::string LinesNearTheUsualForm(std::size_t count, double lowest, double highest)
{
    const std::vector<std::string> kTricky = {
        "-0.00",   "-0.0",    "-0",     "0.00",   "-00.00",  "-000.00", ".25",     "-.25",    "5.",
        "1.25",    "-1.25",   "0.01",   "-0.01",  "18.49",   "18.48",   "390.25",  "390.26",  "0390.25",
        "-200.00", "-199.99", "850.00", "850.01", "9999.99", "-999.99", "99999.9", "1234.56", "12345.67",
        "1.2",     "12",      "12.345", "abc",    "",        "12.34\r", "1e2",     "+1.25",   " 1.25",
        "1.25 ",   "12.3x",   "1x.34",  "12:34",  "12.3.4",  "1-2.34",  "--1.25",  "12..34",  "１２.３４",
        "1,25",    "-",       ".",      "\t1.25", "100.00",  "-50.00",  "139.10",  "007.50",  "1.25\r\r",
    };
    std::mt19937 generator(751);
    std::uniform_real_distribution<double> reading(lowest, highest);
    std::uniform_int_distribution<std::size_t> pick(0, kTricky.size() * 4 - 1);
    std::string lines;
    char text[32];
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t which = pick(generator);
        if (which < kTricky.size()) {
            lines += kTricky[which];
        } else {
            std::snprintf(text, sizeof text, "%.2f", reading(generator));
            lines += text;
        }
        lines += '\n';
    }
    return lines;
}

// Where two long texts first differ, with a few bytes around, or nothing.
std::string FirstDifference(const std::string& text, const std::string& expected)
{
    const auto [at, expectedAt] = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end());
    if (at == text.end() && expectedAt == expected.end()) {
        return "";
    }
    const auto offset = static_cast<std::size_t>(at - text.begin());
    const std::size_t from = offset < 40 ? 0 : offset - 40;
    return "at byte " + std::to_string(offset) + ": '" + text.substr(from, 80) + "' instead of '" +
           expected.substr(from, 80) + "'";
}

TEST(LineConverter, TheUsualReadingsTextsGiveTheBytesOfTheGeneralPath)
{
    struct Case {
        Direction direction;
        Sensor sensor;
        double lowest;
        double highest;
    };
    const Case kCases[] = {
        {Direction::ToTemperature, Sensor{}, 17.0, 392.0},
        {Direction::ToTemperature, Sensor{SensorStandard::Curve, 100.0, kIec60751Of2008}, 17.0, 392.0},
        {Direction::ToTemperature, Sensor{SensorStandard::Table1983, 1000.0, kIec60751Of2008}, 170.0, 3920.0},
        {Direction::ToResistance, Sensor{}, -205.0, 855.0},
    };
    for (const Case& test : kCases) {
        LineOptions options{Conversion{}, false, ColumnOptions{1, ','}, false};
        options.conversion.direction = test.direction;
        options.conversion.sensor = test.sensor;
        const std::string lines = LinesNearTheUsualForm(200000, test.lowest, test.highest);
        std::string expected;
        std::string expectedMessages;
        const LinesConverted general = ConvertLines(options, lines, 1, expected, expectedMessages);

        LineConverter converter(options);
        converter.PrepareTexts();
        std::string output;
        std::string messages;
        const PartConverted ready = converter.Convert(lines, 1, output, messages);
        EXPECT_EQ(ready.lines, general.lines);
        EXPECT_EQ(ready.allConverted, general.allConverted);
        EXPECT_EQ(ready.bytes, lines.size());
        EXPECT_EQ(FirstDifference(output, expected), "") << "R0 " << test.sensor.nominalOhms;
        EXPECT_EQ(FirstDifference(messages, expectedMessages), "") << "R0 " << test.sensor.nominalOhms;
    }
}

}  // namespace
