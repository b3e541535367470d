/*
 * Runs the converter as a separate program and checks what a caller would see: the bytes on
 * standard output, the messages on standard error and the exit status. Most tests go through
 * RunConvert, which feeds a string as standard input; those about files, closed descriptors,
 * signals or memory call the other Run functions, and all get back a Finished to compare. The
 * expectations agree on one scheme: status 0 when everything converts, 1 when a value, a read or a
 * write fails, 2 for wrong usage, and 128 plus the number for a signal. The tests share no state,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/convert/run_program.h"

namespace {

// A sanitizer keeps freed memory aside for a while, or memory of its own
// beside the program's, so a sanitized program's peak says nothing about
// the program's own needs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The feature check sits in an #if of its own because a preprocessor without __has_feature could
// not parse the call, even behind a defined() test in the same condition.
constexpr bool kSanitizer = true;
#else
constexpr bool kSanitizer = false;
#endif
#else
constexpr bool kSanitizer = false;
#endif

// Runs quelt-convert with the arguments and standard input given.
Finished RunConvert(const std::vector<std::string>& arguments, const std::string& input = "",
                    OutputTo output = OutputTo::Pipe)
{
    // With the defaults the program gets an empty standard input, so a test whose values are on
    // the command line names its arguments alone.
    return RunProgram(QUELT_CONVERT_PATH, arguments, input, output);
}

// Counts occurrences that do not overlap: "aa" is found once in "aaa". The part must not be empty,
// since an empty match would not move the search forward and the loop would not end.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// A file of its own in the temporary folder, removed at the end: two runs
// of the tests at once, as two builds make them, must not share one.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& name)
    {
        // The constructor only chooses a path; the test creates the file itself by opening Path()
        // for writing.
        std::random_device random;
        // Two 32-bit draws make one 64-bit number. The first is widened before the shift, because
        // shifting a 32-bit value by 32 is undefined.
        const auto unique = (std::uint64_t{random()} << 32) ^ random();
        m_path = testing::TempDir() + "quelt-" + std::to_string(unique) + "-" + name;
    }
    // The result of the removal is ignored, so a test that ends before it has created the file
    // still cleans up quietly.
    ~TemporaryFile() { std::remove(m_path.c_str()); }
    // A copy would hold the same path, and whichever object went first would delete the file under
    // the other.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::string Repeated(const std::string& line, std::size_t times)
{
    std::string text;
    // The exact size is reserved up front, as the callers build texts of many megabytes from lines
    // of a few bytes.
    text.reserve(line.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

TEST(QueltConvert, GivesTheWindowsTextsForValuesAndLines)
{
    // The last value is written in full-width digits and must give the same 130.47 as the plain
    // 150. 99.999 lies just below the 100 ohms of 0 degrees, so its tiny negative result rounds to
    // -0.00 and keeps its sign.
    const Finished temperatures =
        RunConvert({"to-temperature", "100", "18.49", "18.5", "150", "200", "300", "99.999", "390.25", "１５０"});
    EXPECT_EQ(temperatures.out, "0.00\n-200.00\n-199.98\n130.47\n266.42\n558.00\n-0.00\n849.97\n130.47\n");
    EXPECT_EQ(temperatures.err, "");
    EXPECT_EQ(temperatures.status, 0);

    // After the command, -200 and -0.5 are taken as values although they start with a dash.
    const Finished resistances = RunConvert({"to-resistance", "25", "-200", "850", "-0.5", "2.5", "25.3", "849.99"});
    EXPECT_EQ(resistances.out, "109.73\n18.49\n390.26\n99.81\n100.97\n109.85\n390.26\n");
    EXPECT_EQ(resistances.status, 0);

    // From standard input: LF and CR LF endings, and no final newline.
    const Finished lines = RunConvert({"to-temperature"}, "100\r\n150\n 138.5 \r\n390.25");
    // The spaces around 138.5 are ignored, and so is the carriage return that follows them.
    EXPECT_EQ(lines.out, "0.00\n130.47\n100.00\n849.97\n");
    EXPECT_EQ(lines.status, 0);
}

TEST(QueltConvert, BadValuesLeaveEmptyLinesInPlaceAndSetStatusOne)
{
    // Six lines go in and six come out, so a caller can pair results with inputs by position.
    // 390.26 and 18.48 are each one hundredth beyond 390.25 and 18.49, which the test above
    // converts.
    const Finished finished = RunConvert({"to-temperature"}, "100\nabc\n390.26\n\n18.48\n150\n");
    EXPECT_EQ(finished.out, "0.00\n\n\n\n\n130.47\n");
    EXPECT_EQ(finished.status, 1);
    EXPECT_NE(finished.err.find("line 2: 'abc': not a number"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find("line 3: '390.26': outside the table"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find("line 4: '': not a number"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find("line 5: '18.48': outside the table"), std::string::npos) << finished.err;

    // Values on the command line are reported by their place after the command, counting from 1,
    // so 900 is argument 2. The word nan is refused as text, though the C library's number parser
    // would accept it.
    const Finished arguments = RunConvert({"to-resistance", "25", "900", "-273.15", "nan", "0"});
    EXPECT_EQ(arguments.out, "109.73\n\n\n\n100.00\n");
    EXPECT_EQ(arguments.status, 1);
    EXPECT_NE(arguments.err.find("argument 2: '900': outside the table"), std::string::npos) << arguments.err;
    EXPECT_NE(arguments.err.find("argument 4: 'nan': not a number"), std::string::npos) << arguments.err;
}

TEST(QueltConvert, AResultBeyondTheLargestDoubleIsAFailedValue)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* out;
    };
    // The largest double is about 1.8e308. At 850 degrees the resistance is about 3.9 times R0, so
    // 3.9e308 overflows; at 0 degrees R0 itself fits, but adding the lead gives 2.7e308. With a
    // tolerance asked for, the tab stays, so the line keeps its two fields.
    const Case cases[] = {
        {{"--r0", "1e308", "--standard", "2008", "to-resistance", "850"}, "\n"},
        {{"--r0", "1e308", "to-resistance", "850"}, "\n"},
        {{"--r0", "1e308", "--lead", "1.7e308", "to-resistance", "0"}, "\n"},
        {{"--r0", "1e308", "--tolerance", "B", "to-resistance", "850"}, "\t\n"},
    };
    for (const Case& c : cases) {
        const Finished finished = RunConvert(c.arguments);
        EXPECT_EQ(finished.out, c.out) << c.arguments[1] << " " << c.arguments[2];
        EXPECT_EQ(finished.status, 1);
        // The search starts at the quote that closes the shown value, so one text serves every
        // case.
        EXPECT_NE(finished.err.find("': the result is too large to be a finite number\n"), std::string::npos)
            << finished.err;
    }
}

TEST(QueltConvert, KeepsLinesAlignedAcrossBlocksOfValues)
{
    // Values are converted in blocks of 256; failures on either side of a
    // block boundary keep their places.
    std::string input;
    std::string expected;
    // These are the first line, both sides of the boundary after 256, the end of the second block
    // at 512, and the very last line.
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
    // Each message is one line, so equal counts mean that no good line was reported and no bad one
    // twice.
    EXPECT_EQ(static_cast<std::size_t>(std::count(finished.err.begin(), finished.err.end(), '\n')), reported);
}

TEST(QueltConvert, ColumnModeAppendsTheResultToEachLine)
{
    // The rows cover a delimiter inside quotes, doubled quotes, a row too short to have the
    // column, and a quoted number. All end in CR LF, while the output is expected with LF alone.
    const std::string csv =
        "probe,ohms,comment\r\n"
        "A1,138.5,\"in the bath, stirred\"\r\n"
        "A2,abc,\"quote \"\"here\"\"\"\r\n"
        "A3\r\n"
        "\"B,1\",\"150\",ok\r\n";
    const Finished finished = RunConvert({"--column", "2", "--header", "to-temperature"}, csv);
    // The original fields come back with their quotes untouched. A row that fails still gets the
    // delimiter and an empty field, so A3 becomes "A3," and every row gains exactly one field.
    EXPECT_EQ(finished.out,
              "probe,ohms,comment,celsius\n"
              "A1,138.5,\"in the bath, stirred\",100.00\n"
              "A2,abc,\"quote \"\"here\"\"\",\n"
              "A3,\n"
              "\"B,1\",\"150\",ok,130.47\n");
    EXPECT_EQ(finished.status, 1);
    EXPECT_NE(finished.err.find("line 3: 'abc': not a number"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find("line 4: '': the line has no such field"), std::string::npos) << finished.err;

    // The delimiter argument here is two characters, a backslash and a t, which the program takes
    // as a tab. The last input line has no line feed, but its output line gets one.
    const Finished tabs = RunConvert({"--column=1", "--delimiter", "\\t", "to-resistance"}, "25\tx\n-0.5\ty");
    EXPECT_EQ(tabs.out, "25\tx\t109.73\n-0.5\ty\t99.81\n");
    EXPECT_EQ(tabs.status, 0);

    const Finished semicolons = RunConvert({"--delimiter=;", "--column", "3", "to-temperature"}, "a;b;100\n");
    EXPECT_EQ(semicolons.out, "a;b;100;0.00\n");
}

TEST(QueltConvert, ColumnModeKeepsQuotedDelimitersAndTheHeadersDelimiter)
{
    // The doubled quote is a literal quote inside the field, so the comma after it is still text
    // and 150 is in column 2. Taking the second quote as the closing one would make y the second
    // column.
    const Finished doubled = RunConvert({"--column", "2", "to-temperature"}, "\"x\"\",y\",150\n");
    EXPECT_EQ(doubled.out, "\"x\"\",y\",150,130.47\n");
    EXPECT_EQ(doubled.err, "");
    EXPECT_EQ(doubled.status, 0);

    // The added header name must be joined with the delimiter in use, not with a comma.
    const Finished header =
        RunConvert({"--column", "2", "--header", "--delimiter", ";", "to-temperature"}, "probe;ohms\nA1;150\n");
    EXPECT_EQ(header.out, "probe;ohms;celsius\nA1;150;130.47\n");
    EXPECT_EQ(header.status, 0);
}

TEST(QueltConvert, AFailureAfterAFullBlockIsReportedWithItsOwnLine)
{
    // The 256 good lines fill one block exactly, so abc is the first value of the next. Its line
    // number has to include the lines already converted, and the exact comparison of the messages
    // also shows that nothing else was reported.
    const Finished finished = RunConvert({"to-temperature"}, Repeated("100\n", 256) + "abc\n150\n");
    EXPECT_EQ(finished.out, Repeated("0.00\n", 256) + "\n130.47\n");
    EXPECT_EQ(finished.err, "quelt-convert: line 257: 'abc': not a number\n");
    EXPECT_EQ(finished.status, 1);
}

TEST(QueltConvert, SensorsStandardsLeadsTolerancesAndDecimals)
{
    struct Case {
        std::vector<std::string> arguments;
        // With a tolerance, a line is the value, a tab and the tolerance. If the value fails, both
        // are empty and the tab remains; if only the tolerance class does not reach that far, the
        // value is still printed, as in 212.02 and a tab, and the status is 1.
        const char* out;
        int status;
    };
    // The limits scale with R0: for 1000 ohms the lower end is 185.2008 and the margin 0.000005,
    // so 185.200797 (0.000003 below) is taken and 185.200794 (0.000006 below) is not. A lead is
    // subtracted from a reading before conversion, 150.5 - 0.5 = 150, and added to a computed
    // resistance. The class C rows show a band of 0.6 plus 0.01 per degree: 1.60 at 100 degrees
    // and 5.60 at 500.
    const Case cases[] = {
        // The 2008 curve against the standard's own table.
        {{"--standard", "2008", "--decimals", "4", "to-resistance", "-200", "-100", "0", "100", "850"},
         "18.5201\n60.2558\n100.0000\n138.5055\n390.4811\n",
         0},
        {{"--standard", "2008", "--r0", "1000", "--decimals", "3", "to-resistance", "100", "850"},
         "1385.055\n3904.811\n",
         0},
        {{"--standard", "2008", "to-temperature", "18.520080", "390.481125", "138.5055", "18.52", "390.482"},
         "-200.00\n850.00\n100.00\n\n\n",
         1},
        // Both ends take readings up to half a unit of the sixth decimal
        // beyond them, scaled by R0, and no further.
        {{"--standard", "2008", "--decimals", "7", "to-temperature", "18.5200795", "390.4811255"},
         "-200.0000000\n850.0000000\n",
         0},
        {{"--standard", "2008", "to-temperature", "18.5200794", "390.4811256"}, "\n\n", 1},
        {{"--standard", "2008", "--r0", "1000", "to-temperature", "185.200797", "3904.811253"}, "-200.00\n850.00\n", 0},
        {{"--standard", "2008", "--r0", "1000", "to-temperature", "185.200794", "3904.811256"}, "\n\n", 1},
        // Certificate coefficients equal to the standard's.
        {{"--coefficients", "3.9083e-3,-5.775e-7,-4.183e-12", "--decimals", "4", "to-resistance", "-100", "100"},
         "60.2558\n138.5055\n",
         0},
        // The table for other R0, and leads.
        {{"--r0", "1000", "to-temperature", "1500", "1000"}, "130.47\n0.00\n", 0},
        {{"--r0", "500", "to-resistance", "0"}, "500.00\n", 0},
        {{"--lead", "0.5", "to-temperature", "150.5"}, "130.47\n", 0},
        {{"--lead", "0.5", "to-resistance", "0"}, "100.50\n", 0},
        {{"--lead", "0", "to-temperature", "150"}, "130.47\n", 0},
        // Tolerances: in degrees for temperatures, in ohms for resistances.
        {{"--standard", "2008", "--tolerance", "A", "--decimals", "4", "to-resistance", "100"},
         "138.5055\t0.1327\n",
         0},
        {{"--tolerance", "A", "to-temperature", "138.5"}, "100.00\t0.35\n", 0},
        // 0.80 degrees times the step of 0.41 ohms from -100 degrees, and
        // of 4.1 ohms for a Pt1000.
        {{"--tolerance", "B", "to-resistance", "-100"}, "60.25\t0.33\n", 0},
        {{"--r0", "1000", "--tolerance", "B", "to-resistance", "-100"}, "602.50\t3.28\n", 0},
        // The same band times the curve's slope below 0 degrees.
        {{"--standard", "2008", "--tolerance", "B", "--decimals", "4", "to-resistance", "-100"},
         "60.2558\t0.3242\n",
         0},
        // Each class's band grows with the temperature.
        {{"--tolerance", "AA", "to-temperature", "100", "138.5"}, "0.00\t0.10\n100.00\t0.27\n", 0},
        {{"--tolerance", "C", "to-temperature", "100", "138.5", "280.9"},
         "0.00\t0.60\n100.00\t1.60\n500.00\t5.60\n",
         0},
        {{"--tolerance", "AA", "to-resistance", "300"}, "212.02\t\n", 1},
        {{"--tolerance", "AA", "--element", "film", "to-resistance", "200"}, "175.84\t\n", 1},
        {{"--tolerance", "C", "to-temperature", "abc"}, "\t\n", 1},
        {{"--decimals", "0", "to-temperature", "150"}, "130\n", 0},
        {{"--decimals", "9", "to-temperature", "150"}, "130.473684211\n", 0},
    };
    for (const Case& c : cases) {
        const Finished finished = RunConvert(c.arguments);
        EXPECT_EQ(finished.out, c.out) << c.arguments[0] << " " << c.arguments[1];
        // The messages are printed when the status differs, because they say which value or option
        // was refused.
        EXPECT_EQ(finished.status, c.status) << c.arguments[0] << " " << c.arguments[1] << ": " << finished.err;
    }
    // The cases above compare output and status only, so this run is repeated to check the whole
    // message, including the class, the element and its range.
    const Finished outside = RunConvert({"--tolerance", "AA", "to-resistance", "300"});
    EXPECT_EQ(outside.err,
              "quelt-convert: argument 1: '300': outside the range of class AA for a wire-wound element, -50 to 250 "
              "degrees\n");

    // The tolerance becomes a second added column, joined by the column delimiter instead of a
    // tab. Row A2 fails altogether and gets two empty fields; row A3 converts to 558.00 but lies
    // outside class A, so only its last field is empty.
    const Finished column =
        RunConvert({"--column", "2", "--header", "--delimiter", ";", "--tolerance", "A", "to-temperature"},
                   "probe;ohms\nA1;138.5\nA2;x\nA3;300\n");
    EXPECT_EQ(column.out, "probe;ohms;celsius;tolerance_celsius\nA1;138.5;100.00;0.35\nA2;x;;\nA3;300;558.00;\n");
    EXPECT_EQ(column.status, 1);
}

TEST(QueltConvert, HandlesAMegabyteLine)
{
    // The line is far longer than usual read buffers, so it has to be put together from many reads
    // and then copied out whole.
    const std::string comment(1 << 20, 'x');
    const Finished finished = RunConvert({"--column", "1", "to-temperature"}, "150," + comment + "\n100\n");
    EXPECT_EQ(finished.out, "150," + comment + ",130.47\n100,0.00\n");
    EXPECT_EQ(finished.status, 0);

    // A million digits form a number far beyond the table. It must fail like any other value and
    // leave the following line, which has no line feed, to convert normally.
    const Finished plain = RunConvert({"to-temperature"}, std::string(1 << 20, '1') + "\n150");
    EXPECT_EQ(plain.out, "\n130.47\n");
    EXPECT_EQ(plain.status, 1);
    EXPECT_LT(plain.err.size(), 1000u) << "the message shows the start of the line only";
}

TEST(QueltConvert, UsageErrorsGiveStatusTwo)
{
    // Many rows end in a command and the value 100, which would convert if the wrong option were
    // merely ignored. Some rows are wrong only in combination: --header or --delimiter without
    // --column, --element without --tolerance, values on the command line in column mode, or
    // coefficients together with a standard. The limits are tested one step outside: 257 threads
    // and 10 decimals are refused, while other tests use 256 and 9.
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
        // A quote or a line end cannot be a delimiter.
        {"--column", "1", "--delimiter", "\"", "to-temperature"},
        {"--column", "1", "--delimiter", "\n", "to-temperature"},
        {"--column", "1", "--delimiter", "\r", "to-temperature"},
        {"--threads", "0", "to-temperature"},
        {"--threads", "257", "to-temperature"},
        {"--piece-size", "0", "to-temperature"},
        // Sensors and standards.
        {"--standard", "1990", "to-temperature", "100"},
        {"--r0", "0", "to-temperature", "100"},
        {"--r0", "-100", "to-temperature", "100"},
        {"--r0", "abc", "to-temperature", "100"},
        // Too small for the table's resistances scaled by it.
        {"--r0=4.9e-324", "to-temperature", "4.9e-324"},
        {"--r0", "9e-301", "to-temperature", "100"},
        {"--coefficients", "3.9083e-3,-5.775e-7", "to-temperature", "100"},
        {"--coefficients", "3.9083e-3,-5.775e-7,x", "to-temperature", "100"},
        {"--coefficients", "1,2,3,4", "to-temperature", "100"},
        {"--coefficients", "1,2,3", "--standard", "2008", "to-temperature", "100"},
        {"--lead", "-1", "to-temperature", "100"},
        {"--tolerance", "D", "to-temperature", "100"},
        {"--tolerance", "a", "to-temperature", "100"},
        {"--tolerance", "A", "--element", "thin", "to-temperature", "100"},
        {"--element", "film", "to-temperature", "100"},
        {"--decimals", "10", "to-temperature", "100"},
        {"--decimals", "-1", "to-temperature", "100"},
    };
    for (const std::vector<std::string>& arguments : wrong) {
        const Finished finished = RunConvert(arguments);
        // The first row has no arguments at all, so there is nothing to index for the failure
        // text.
        EXPECT_EQ(finished.status, 2) << (arguments.empty() ? "" : arguments[0]);
        // Arguments must be judged before anything is converted, or part of a result could come
        // out ahead of the usage error.
        EXPECT_EQ(finished.out, "");
        EXPECT_NE(finished.err.find("usage: quelt-convert"), std::string::npos);
    }
}

TEST(QueltConvert, CoefficientsOfACurveThatDoesNotRiseAreAUsageError)
{
    // Each of these gave wrong results with status 0.
    const char* const wrong[] = {
        "3.9083e-3,-5.775e-7,1e-3",  // falls towards -200 degrees
        "1e300,1e300,1e300",
        "0,1e-6,0",      // flat at 0 degrees
        "1e-3,-1e-5,0",  // falls before 850 degrees
        "0,0,0",
        "6e-3,0,0",  // below zero at -200 degrees
    };
    // The curve is 1 + At + Bt² times R0, with a further C term below 0 degrees. For "6e-3,0,0"
    // that is 1 - 1.2 = -0.2 at -200 degrees; for "1e-3,-1e-5,0" the slope A + 2Bt reaches zero at
    // 50 degrees and is negative beyond it.
    for (const char* coefficients : wrong) {
        // Both directions are tried with a harmless value of 100, since the curve has to be
        // refused as a whole and not just where a given value meets its bad part.
        for (const char* direction : {"to-temperature", "to-resistance"}) {
            const Finished finished = RunConvert({"--coefficients", coefficients, direction, "100"});
            EXPECT_EQ(finished.status, 2) << coefficients;
            EXPECT_EQ(finished.out, "") << coefficients;
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for a prefix.
            EXPECT_EQ(finished.err.rfind("quelt-convert: --coefficients: the curve must rise from -200 to 850 "
                                         "degrees and stay positive\nusage: ",
                                         0),
                      0u)
                << finished.err;
        }
    }
    // An unusual curve is accepted as long as it rises. At -200 degrees A + 2Bt is 4e-3 - 4e-3 =
    // 0, and the negative C adds about 4.4e-3, which keeps the slope positive there.
    const Finished rising = RunConvert({"--coefficients", "4e-3,1e-5,-1e-10", "to-resistance", "0"});
    EXPECT_EQ(rising.out, "100.00\n");
    EXPECT_EQ(rising.status, 0);
    // The ratio 1.5e-300 / 1e-300 is the same 1.5 as 150 ohms on a Pt100, hence the same
    // temperature. This R0 is accepted, while the usage test has 9e-301 refused.
    const Finished tiny = RunConvert({"--r0", "1e-300", "to-temperature", "1.5e-300"});
    EXPECT_EQ(tiny.out, "130.47\n");
    EXPECT_EQ(tiny.status, 0);
}

TEST(QueltConvert, UsageMessagesShowArgumentsEscapedAndCut)
{
    // Printed raw, this argument would set the title of a terminal window. The escape and bell
    // characters must come out as visible text instead.
    const Finished title = RunConvert({"--x\x1b]0;title\a"});
    EXPECT_EQ(title.status, 2);
    EXPECT_EQ(title.err.rfind("quelt-convert: unknown option '--x\\x1b]0;title\\x07'\nusage: ", 0), 0u) << title.err;
    // The three bytes are U+202E, which makes the text after it display from right to left; it is
    // shown by its code point.
    const Finished command = RunConvert({"to-\xe2\x80\xaekelvin"});
    EXPECT_EQ(command.err.rfind("quelt-convert: unknown command 'to-\\u202ekelvin'\n", 0), 0u) << command.err;
    const Finished huge = RunConvert({"--" + std::string(100000, 'y'), "to-temperature"});
    EXPECT_EQ(huge.status, 2);
    // The cut comes after 200 bytes of the argument: two dashes and 198 letters.
    EXPECT_EQ(huge.err.rfind("quelt-convert: unknown option '--" + std::string(198, 'y') + "...'\n", 0), 0u)
        << huge.err.substr(0, 300);
    EXPECT_LT(huge.err.size(), 10000u);
}

TEST(QueltConvert, HelpVersionAndNegativeValues)
{
    const Finished help = RunConvert({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: quelt-convert", 0), 0u);
    const Finished version = RunConvert({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quelt-convert 1.0.0.1\n");
    // After "--" even --5 is a value. It fails as one, with an empty line and status 1, and not as
    // an unknown option with status 2.
    const Finished negative = RunConvert({"to-resistance", "--", "-200", "--5"});
    EXPECT_EQ(negative.out, "18.49\n\n");
    EXPECT_EQ(negative.status, 1);
}

TEST(QueltConvert, StopsAtTheFirstFailedWriteAndSaysSoOnce)
{
    std::vector<OutputTo> outputs = {OutputTo::ClosedPipe};
    // The full device is tried only where the system has one; the closed pipe is tested
    // everywhere.
    if (HasFullDevice()) {
        outputs.push_back(OutputTo::FullDevice);
    }
    // Both inputs are 12 million bytes, so that a program which went on reading after the failed
    // write would clearly exceed the quarter allowed below. The runs hold pointers to them to
    // avoid copies.
    const std::string lines = Repeated("100\n", 3000000);
    const std::string csv = Repeated("a,100\n", 2000000);
    // At most twice as many pieces as threads are read ahead.
    const std::vector<std::pair<std::vector<std::string>, const std::string*>> runs = {
        {{"--threads", "1", "to-temperature"}, &lines},
        {{"--threads", "4", "to-temperature"}, &lines},
        {{"--threads", "1", "--column", "2", "to-temperature"}, &csv},
        {{"--threads", "3", "--column", "2", "to-temperature"}, &csv},
    };
    for (const OutputTo output : outputs) {
        for (const auto& [arguments, input] : runs) {
            SCOPED_TRACE(static_cast<int>(output));
            SCOPED_TRACE(arguments[1]);
            const Finished finished = RunConvert(arguments, *input, output);
            EXPECT_EQ(finished.status, 1);
            EXPECT_EQ(Count(finished.err, "quelt-convert: writing standard output: "), 1u) << finished.err;
            // With several threads, more than one piece may be waiting to be written when the
            // output fails; still a single line of message may appear.
            EXPECT_EQ(Count(finished.err, "\n"), 1u) << finished.err;
            // It stopped reading long before the end.
            EXPECT_LT(finished.inputTaken, input->size() / 4);
            if (output == OutputTo::ClosedPipe) {
                EXPECT_EQ(finished.err, "quelt-convert: writing standard output: Broken pipe\n");
            }
        }
    }
    // --help and --version report a failed write too.
    for (const std::string option : {"--help", "--version"}) {
        const Finished finished = RunConvert({option}, "", OutputTo::ClosedPipe);
        EXPECT_EQ(finished.status, 1) << option;
        EXPECT_EQ(Count(finished.err, "quelt-convert: writing standard output: "), 1u) << option << finished.err;
    }
}

TEST(QueltConvert, AReaderThatHasGoneEndsTheProgramByItsSignal)
{
#if defined(_WIN32)
    // The whole body is left out by the preprocessor, because a skip at run time would still need
    // SIGPIPE to compile, and Windows does not define it.
    GTEST_SKIP() << "no broken-pipe signal";
#else
    // As filters end: quietly, by the signal.
    for (const char* threads : {"1", "4"}) {
        const Finished finished = RunConvert({"--threads", threads, "to-resistance"}, Repeated("100\n", 1000000),
                                             OutputTo::ClosedPipeWithSignal);
        // 128 plus the signal number is how a shell reports a program ended by a signal.
        EXPECT_EQ(finished.status, 128 + SIGPIPE) << threads;
        EXPECT_EQ(finished.err, "") << threads;
    }
#endif
}

TEST(QueltConvert, ReadFailuresAreReportedInTheSameWordsEverywhere)
{
    for (const char* threads : {"1", "4"}) {
        // A folder can be opened for reading on POSIX systems, but the read itself then fails. The
        // failure must not pass for an empty input, which would end with status 0.
        const Finished folder = RunProgramOnFile(QUELT_CONVERT_PATH, {"--threads", threads, "to-temperature"}, "/");
        EXPECT_EQ(folder.out, "");
        EXPECT_EQ(folder.err, "quelt-convert: reading standard input: Is a directory\n");
        EXPECT_EQ(folder.status, 1);
        // Here there is no descriptor 0 to read from, so the first read fails. One thread and four
        // must give the same words.
        const Finished closed = RunProgramWithoutInput(QUELT_CONVERT_PATH, {"--threads", threads, "to-temperature"});
        EXPECT_EQ(closed.out, "");
        EXPECT_EQ(closed.err, "quelt-convert: reading standard input: Bad file descriptor\n");
        EXPECT_EQ(closed.status, 1);
    }
}

TEST(QueltConvert, AStopSignalEndsTheOutputOnAWholeLine)
{
#if defined(_WIN32)
    GTEST_SKIP() << "no signals";
#else
    // Twelve million bytes of input make it likely that the program is still converting when the
    // signal arrives.
    const std::string lines = Repeated("150\n", 3000000);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(threads);
            const Finished finished = RunProgramUntilSignal(
                QUELT_CONVERT_PATH, {"--threads", threads, "to-temperature"}, lines, signal, 1 << 20);
            EXPECT_EQ(finished.status, 128 + signal);
            EXPECT_EQ(finished.err, "");
            // This has to stop the test when it fails: empty output would pass the comparison
            // below, and the substr in its message needs at least 20 bytes.
            ASSERT_GE(finished.out.size(), std::size_t{1} << 20);
            // Whole lines only (compared whole: a diff of megabytes takes
            // minutes).
            EXPECT_TRUE(finished.out == Repeated("130.47\n", finished.out.size() / 7))
                << finished.out.substr(finished.out.size() - 20);
        }
    }
    // Waiting for more input: the line read in part is not converted.
    const Finished waiting = RunProgramUntilSignal(QUELT_CONVERT_PATH, {"to-temperature"}, "100\n150", SIGTERM, 5);
    EXPECT_EQ(waiting.out, "0.00\n");
    EXPECT_EQ(waiting.status, 128 + SIGTERM);
#endif
}

TEST(QueltConvert, JudgesOverflowAndUnderflowFromTheWholeDecimalExponent)
{
    // With this many zeros, neither the written exponent nor the position of the digits tells the
    // size alone. In the third case the 2 stands at decimal place 100001, so the digits are worth
    // 2.5e-100001, and the exponent of 100001 brings them back to 2.5. The 26-digit exponents do
    // not fit a 64-bit integer and must still fall on the right side.
    const std::string zeros(100000, '0');
    struct Case {
        std::string value;
        const char* out;
    };
    const Case cases[] = {
        {"0." + zeros + "1e1000000", "\n"},        // 1e899999: too large
        {"1" + zeros + "e-1000000", "100.00\n"},   // 1e-899900: rounds to zero
        {"0." + zeros + "25e100001", "100.97\n"},  // 2.5
        {"1e-99999999999999999999999999", "100.00\n"},
        {"1e99999999999999999999999999", "\n"},
    };
    for (const Case& c : cases) {
        // From standard input: a command line on Windows holds at most
        // 32767 characters.
        const Finished finished = RunConvert({"to-resistance"}, c.value + "\n");
        // Only the two ends of the value are printed on failure, since the middle is a hundred
        // thousand zeros.
        EXPECT_EQ(finished.out, c.out) << c.value.substr(0, 20) << "..." << c.value.substr(c.value.size() - 12);
    }
}

TEST(QueltConvert, MemoryDoesNotGrowWithLongLinesInABlock)
{
    // 256 lines of a megabyte that do not convert, then one that does, from
    // a file, so that only the converter's own memory is measured.
    const TemporaryFile inputFile("long_lines.txt");
    {
        // The inner block closes the stream, so everything is in the file before the program opens
        // it. Binary mode keeps each line feed a single byte on every platform.
        std::ofstream file(inputFile.Path(), std::ios::binary);
        const std::string line = std::string(1 << 20, 'x') + "\n";
        // The lines are written one at a time, so the test does not hold the 256 megabytes itself.
        for (int i = 0; i < 256; ++i) {
            file << line;
        }
        file << "150\n";
    }
    for (const char* threads : {"1", "4"}) {
        const Finished finished =
            RunProgramOnFile(QUELT_CONVERT_PATH, {"--threads", threads, "to-temperature"}, inputFile.Path());
        EXPECT_EQ(finished.out, std::string(256, '\n') + "130.47\n");
        EXPECT_EQ(finished.status, 1);
        // A peak of 0 is treated as no measurement, and the limit is then not checked.
        if (finished.peakKilobytes > 0 && !kSanitizer) {
            EXPECT_LT(finished.peakKilobytes, 100 * 1024) << threads << " threads: a few pieces, not 256 lines";
        }
    }
}

TEST(QueltConvert, MemoryIsBoundedWhateverTheMessages)
{
    // Each empty line has a message several times its size.
    const TemporaryFile inputFile("empty_lines.txt");
    {
        std::ofstream file(inputFile.Path(), std::ios::binary);
        file << std::string(1 << 20, '\n');
    }
    for (const char* threads : {"1", "4", "256"}) {
        const Finished finished =
            RunProgramOnFile(QUELT_CONVERT_PATH, {"--threads", threads, "to-temperature"}, inputFile.Path());
        // Compared as a plain truth value, so that a failure does not print a megabyte of line
        // feeds.
        EXPECT_TRUE(finished.out == std::string(1 << 20, '\n'));
        EXPECT_EQ(Count(finished.err, "': not a number\n"), std::size_t{1} << 20);
        EXPECT_EQ(finished.status, 1);
        if (finished.peakKilobytes > 0 && !kSanitizer) {
            // The same limit holds for 256 threads, which leaves at most 64 kilobytes for each, so
            // large buffers per thread would break it.
            EXPECT_LT(finished.peakKilobytes, 16 * 1024) << threads << " threads";
        }
    }
}

TEST(QueltConvert, MessagesShowTheTextEscapedAndCutAtACharacter)
{
    struct Case {
        std::string line;
        std::string shown;
    };
    const std::string ascii199(199, 'a');
    // Text containing a NUL is built with its length, as the string would otherwise end there.
    // Some literals are split because a hexadecimal escape takes in every hex digit that follows:
    // "\x9b31" would be read as one number. U+2029 and U+206A, just outside the escaped
    // bidirectional ranges, must pass unchanged.
    const Case cases[] = {
        {"A\x1b[2J", "'A\\x1b[2J'"},
        {std::string("100\0", 4), "'100\\x00'"},
        // No digit after NUL can be read as part of its escape.
        {std::string("\0"
                     "12",
                     3),
         "'\\x0012'"},
        {"\t1\x7f", "'\\t1\\x7f'"},
        {"1\r2", "'1\\r2'"},
        {"\xff\xfe 1", "'\\xff\\xfe 1'"},
        {"a\\b", "'a\\\\b'"},
        {"\xc2\x9b"
         "31m",
         "'\\u009b31m'"},
        // The first and last C1 controls, and the bidirectional controls.
        {"\xc2\x80\xc2\x9f", "'\\u0080\\u009f'"},
        {"1\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9", "'1\\u202a\\u202e\\u2066\\u2069'"},
        {"\xe2\x80\xa9\xe2\x81\xaa", "'\xe2\x80\xa9\xe2\x81\xaa'"},
        {"温度", "'温度'"},
        // 199 bytes, then a character of three that would pass byte 200.
        {ascii199 + "温度", "'" + ascii199 + "...'"},
        {ascii199 + "b", "'" + ascii199 + "b'"},
    };
    for (const Case& c : cases) {
        const Finished finished = RunConvert({"to-temperature"}, c.line + "\n");
        // The whole message is compared, so an extra line or a raw control character next to the
        // expected text would also fail.
        EXPECT_EQ(finished.err, "quelt-convert: line 1: " + c.shown + ": not a number\n");
    }
}

TEST(QueltConvert, AnUnterminatedQuoteIsItsOwnReason)
{
    const Finished finished = RunConvert({"--column", "2", "to-temperature"}, "x,\"150\n100,\"\nx,\"150\",y\n");
    EXPECT_EQ(finished.out, "x,\"150,\n100,\",\nx,\"150\",y,130.47\n");
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.err,
              "quelt-convert: line 1: '150': the field's quote is not closed\n"
              "quelt-convert: line 2: '': the field's quote is not closed\n");
}

TEST(QueltConvert, ThreadsAndPieceSizesGiveTheSameBytes)
{
    std::string plain;
    std::string csv = "probe,ohms\r\n";
    for (int line = 0; line < 3000; ++line) {
        // 7919 leaves 10 when divided by 11, so the kinds run 0, 10, 9 and so on down to 1, and
        // each turns up once in every 11 lines. That spreads the special rows over all piece
        // boundaries instead of bunching them.
        const int kind = (line * 7919) % 11;
        // Ordinary values run from 20 to 389 with up to two decimals, at most 389.99, so they stay
        // inside the table; only kinds 0, 1 and 2 are meant to fail in the plain input.
        const std::string value = kind == 0   ? "abc"
                                  : kind == 1 ? "400"
                                  : kind == 2
                                      ? ""
                                      : std::to_string(20 + (line * 37) % 370) + "." + std::to_string(line % 100);
        plain += value + (kind == 3 ? "\r\n" : "\n");
        // Kind 4 puts the delimiter inside the quoted first field, the others a doubled quote;
        // kind 5 opens a quote before the value without closing it.
        csv += (kind == 4 ? "\"p," : "\"p\"\"") + std::to_string(line) + "\"," + (kind == 5 ? "\"" + value : value) +
               (kind == 6 ? "\r\n" : "\n");
    }
    plain += "150";  // no final line feed
    for (const auto& [arguments, input] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"to-temperature"}, plain}, {{"--column", "2", "--header", "to-temperature"}, csv}}) {
        // The run with one thread and the default piece size is the reference for all the others.
        std::vector<std::string> single = {"--threads", "1"};
        single.insert(single.end(), arguments.begin(), arguments.end());
        const Finished expected = RunConvert(single, input);
        EXPECT_EQ(expected.status, 1);
        // The reference must contain failures, or comparing the messages below would prove nothing
        // about their order or line numbers.
        EXPECT_FALSE(expected.err.empty());
        for (const char* threads : {"1", "2", "8", "256"}) {
            for (const char* pieceSize : {"1", "7", "100", "4096"}) {
                std::vector<std::string> run = {"--threads", threads, "--piece-size", pieceSize};
                run.insert(run.end(), arguments.begin(), arguments.end());
                const Finished finished = RunConvert(run, input);
                // Pieces may be finished in any order by the threads, but results and messages
                // must still come out in the order of the input, byte for byte.
                EXPECT_EQ(finished.out, expected.out) << threads << " threads, pieces of " << pieceSize;
                EXPECT_EQ(finished.err, expected.err) << threads << " threads, pieces of " << pieceSize;
                EXPECT_EQ(finished.status, expected.status);
            }
        }
    }
}

}  // namespace
