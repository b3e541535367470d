#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/convert/run_program.h"

namespace {

// Runs quelt-convert with the arguments and standard input given.
Finished RunConvert(const std::vector<std::string>& arguments, const std::string& input = "")
{
    return RunProgram(QUELT_CONVERT_PATH, arguments, input);
}

TEST(QueltConvert, GivesTheWindowsTextsForValuesAndLines)
{
    const Finished temperatures =
        RunConvert({"to-temperature", "100", "18.49", "18.5", "150", "200", "300", "99.999", "390.25", "１５０"});
    EXPECT_EQ(temperatures.out, "0.00\n-200.00\n-199.98\n130.47\n266.42\n558.00\n-0.00\n849.97\n130.47\n");
    EXPECT_EQ(temperatures.err, "");
    EXPECT_EQ(temperatures.status, 0);

    const Finished resistances = RunConvert({"to-resistance", "25", "-200", "850", "-0.5", "2.5", "25.3", "849.99"});
    EXPECT_EQ(resistances.out, "109.73\n18.49\n390.26\n99.81\n100.97\n109.85\n390.26\n");
    EXPECT_EQ(resistances.status, 0);

    // From standard input: LF and CR LF endings, and no final newline.
    const Finished lines = RunConvert({"to-temperature"}, "100\r\n150\n 138.5 \r\n390.25");
    EXPECT_EQ(lines.out, "0.00\n130.47\n100.00\n849.97\n");
    EXPECT_EQ(lines.status, 0);
}

TEST(QueltConvert, BadValuesLeaveEmptyLinesInPlaceAndSetStatusOne)
{
    const Finished finished = RunConvert({"to-temperature"}, "100\nabc\n390.26\n\n18.48\n150\n");
    EXPECT_EQ(finished.out, "0.00\n\n\n\n\n130.47\n");
    EXPECT_EQ(finished.status, 1);
    EXPECT_NE(finished.err.find("line 2: 'abc': not a number"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find("line 3: '390.26': outside the table"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find("line 4: '': not a number"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find("line 5: '18.48': outside the table"), std::string::npos) << finished.err;

    const Finished arguments = RunConvert({"to-resistance", "25", "900", "-273.15", "nan", "0"});
    EXPECT_EQ(arguments.out, "109.73\n\n\n\n100.00\n");
    EXPECT_EQ(arguments.status, 1);
    EXPECT_NE(arguments.err.find("argument 2: '900': outside the table"), std::string::npos) << arguments.err;
    EXPECT_NE(arguments.err.find("argument 4: 'nan': not a number"), std::string::npos) << arguments.err;
}

TEST(QueltConvert, KeepsLinesAlignedAcrossBlocksOfValues)
{
    // Values are converted in blocks of 256; failures on either side of a
    // block boundary keep their places.
    std::string input;
    std::string expected;
    std::vector<std::size_t> bad = {1, 255, 256, 257, 512, 700};
    for (std::size_t line = 1; line <= 700; ++line) {
        const bool isBad = std::find(bad.begin(), bad.end(), line) != bad.end();
        input += isBad ? (line % 2 == 0 ? "x\n" : "400\n") : "138.5\n";
        expected += isBad ? "\n" : "100.00\n";
    }
    const Finished finished = RunConvert({"to-temperature"}, input);
    EXPECT_EQ(finished.out, expected);
    EXPECT_EQ(finished.status, 1);
    std::size_t reported = 0;
    for (const std::size_t line : bad) {
        const bool named = finished.err.find("line " + std::to_string(line) + ": ") != std::string::npos;
        EXPECT_TRUE(named) << line;
        reported += named ? 1 : 0;
    }
    EXPECT_EQ(static_cast<std::size_t>(std::count(finished.err.begin(), finished.err.end(), '\n')), reported);
}

TEST(QueltConvert, ColumnModeAppendsTheResultToEachLine)
{
    const std::string csv =
        "probe,ohms,comment\r\n"
        "A1,138.5,\"in the bath, stirred\"\r\n"
        "A2,abc,\"quote \"\"here\"\"\"\r\n"
        "A3\r\n"
        "\"B,1\",\"150\",ok\r\n";
    const Finished finished = RunConvert({"--column", "2", "--header", "to-temperature"}, csv);
    EXPECT_EQ(finished.out,
              "probe,ohms,comment,celsius\n"
              "A1,138.5,\"in the bath, stirred\",100.00\n"
              "A2,abc,\"quote \"\"here\"\"\",\n"
              "A3,\n"
              "\"B,1\",\"150\",ok,130.47\n");
    EXPECT_EQ(finished.status, 1);
    EXPECT_NE(finished.err.find("line 3: 'abc': not a number"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find("line 4: '': the line has no such field"), std::string::npos) << finished.err;

    const Finished tabs = RunConvert({"--column=1", "--delimiter", "\\t", "to-resistance"}, "25\tx\n-0.5\ty");
    EXPECT_EQ(tabs.out, "25\tx\t109.73\n-0.5\ty\t99.81\n");
    EXPECT_EQ(tabs.status, 0);

    const Finished semicolons = RunConvert({"--delimiter=;", "--column", "3", "to-temperature"}, "a;b;100\n");
    EXPECT_EQ(semicolons.out, "a;b;100;0.00\n");
}

TEST(QueltConvert, HandlesAMegabyteLine)
{
    const std::string comment(1 << 20, 'x');
    const Finished finished = RunConvert({"--column", "1", "to-temperature"}, "150," + comment + "\n100\n");
    EXPECT_EQ(finished.out, "150," + comment + ",130.47\n100,0.00\n");
    EXPECT_EQ(finished.status, 0);

    const Finished plain = RunConvert({"to-temperature"}, std::string(1 << 20, '1') + "\n150");
    EXPECT_EQ(plain.out, "\n130.47\n");
    EXPECT_EQ(plain.status, 1);
    EXPECT_LT(plain.err.size(), 1000u) << "the message shows the start of the line only";
}

TEST(QueltConvert, UsageErrorsGiveStatusTwo)
{
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"to-kelvin", "1"},
        {"--column", "0", "to-temperature"},
        {"--column", "two", "to-temperature"},
        {"--column"},
        {"--column", "1", "--delimiter", "ab", "to-temperature"},
        {"--header", "to-temperature"},
        {"--delimiter", ";", "to-temperature"},
        {"--column", "1", "to-temperature", "100"},
        {"--verbose", "to-temperature"},
    };
    for (const std::vector<std::string>& arguments : wrong) {
        const Finished finished = RunConvert(arguments);
        EXPECT_EQ(finished.status, 2) << (arguments.empty() ? "" : arguments[0]);
        EXPECT_EQ(finished.out, "");
        EXPECT_NE(finished.err.find("usage: quelt-convert"), std::string::npos);
    }
}

TEST(QueltConvert, HelpVersionAndNegativeValues)
{
    const Finished help = RunConvert({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: quelt-convert", 0), 0u);
    const Finished version = RunConvert({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quelt-convert 1.0.0.1\n");
    const Finished negative = RunConvert({"to-resistance", "--", "-200", "--5"});
    EXPECT_EQ(negative.out, "18.49\n\n");
    EXPECT_EQ(negative.status, 1);
}

}  // namespace
