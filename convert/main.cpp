// quelt-convert: the converter window's conversions for whole columns of
// readings, in a script. Every value printed is the text the window shows.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/batch_conversion.h"
#include "convert/console.h"
#include "convert/line_reader.h"

namespace {

constexpr int kAllConverted = 0;
constexpr int kSomeNotConverted = 1;
constexpr int kUsageError = 2;
constexpr std::size_t kFlushSize = 1 << 16;

constexpr std::string_view kUsage =
    "usage: quelt-convert [OPTIONS] to-temperature [OHMS...]\n"
    "       quelt-convert [OPTIONS] to-resistance [CELSIUS...]\n"
    "\n"
    "Converts each value given, or each line of standard input, with the PT100\n"
    "table of IEC 751:1983, and prints one result per line with two decimals.\n"
    "A value that does not convert leaves an empty line and a message on\n"
    "standard error.\n"
    "\n"
    "  --column N       convert field N (from 1) of each input line and append\n"
    "                   the result as a new last field\n"
    "  --delimiter C    field delimiter for --column (default ','; '\\t' is a tab)\n"
    "  --header         with --column: pass the first line through, with the new\n"
    "                   field's name (celsius or ohms) appended\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 when every value converted, 1 when any did not, 2 for a\n"
    "usage error.\n";

struct Options {
    Direction direction = Direction::ToTemperature;
    std::optional<std::size_t> column;
    char delimiter = ',';
    bool delimiterGiven = false;
    bool header = false;
    std::vector<std::string_view> values;
};

int UsageError(std::string_view problem)
{
    WriteMessage("quelt-convert: " + std::string(problem) + "\n" + std::string(kUsage));
    return kUsageError;
}

std::optional<std::size_t> ParseColumn(std::string_view text)
{
    std::size_t column = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), column);
    if (error != std::errc() || end != text.data() + text.size() || column == 0) {
        return std::nullopt;
    }
    return column;
}

std::optional<char> ParseDelimiter(std::string_view text)
{
    if (text == "\\t") {
        return '\t';
    }
    if (text.size() == 1 && text[0] != '\n' && text[0] != '\r' && text[0] != '"') {
        return text[0];
    }
    return std::nullopt;
}

// Reports a value that did not convert: where, what, and why.
void ReportFailure(const char* where, std::size_t number, std::string_view text, std::string_view reason)
{
    // A line of a megabyte is cut in the message, not in the output.
    constexpr std::size_t kShownLength = 200;
    const bool cut = text.size() > kShownLength;
    const std::string_view shown = text.substr(0, kShownLength);
    WriteMessage("quelt-convert: " + std::string(where) + " " + std::to_string(number) + ": '" + std::string(shown) +
                 (cut ? "..." : "") + "': " + std::string(reason) + "\n");
}

class Output {
public:
    std::string& Buffer() { return m_buffer; }
    void FlushWhenLarge()
    {
        if (m_buffer.size() >= kFlushSize) {
            Flush();
        }
    }
    bool Flush()
    {
        if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), stdout) != m_buffer.size()) {
            m_failed = true;
        }
        m_buffer.clear();
        return !m_failed;
    }
    bool Finish() { return Flush() && std::fflush(stdout) == 0 && !m_failed; }

private:
    std::string m_buffer;
    bool m_failed = false;
};

int Run(const Options& options)
{
    Output output;
    bool allConverted = true;
    std::vector<ConversionFailure> failures;
    auto report = [&](const char* where) {
        for (const ConversionFailure& failure : failures) {
            ReportFailure(where, failure.number, failure.text, failure.reason);
        }
        allConverted = allConverted && failures.empty();
        failures.clear();
    };

    if (!options.values.empty()) {
        BlockConverter block(options.direction);
        std::size_t number = 0;
        for (const std::string_view value : options.values) {
            block.Add(value, ++number);
            if (block.Full()) {
                block.Flush(output.Buffer(), failures);
                report("argument");
            }
        }
        block.Flush(output.Buffer(), failures);
        report("argument");
    } else {
        std::size_t lineNumber = 0;
        std::string field;
        std::string_view reason;
        BlockConverter block(options.direction);
        const ColumnOptions column{options.column.value_or(0), options.delimiter};
        const bool read = ForEachLine(stdin, [&](std::string_view line) {
            ++lineNumber;
            if (!options.column) {
                block.Add(line, lineNumber);
                if (block.Full()) {
                    block.Flush(output.Buffer(), failures);
                    report("line");
                    output.FlushWhenLarge();
                }
                return;
            }
            if (options.header && lineNumber == 1) {
                output.Buffer().append(line);
                output.Buffer() += options.delimiter;
                output.Buffer().append(ResultFieldName(options.direction));
            } else if (!AppendConvertedLine(options.direction, line, column, output.Buffer(), field, reason)) {
                ReportFailure("line", lineNumber, field, reason);
                allConverted = false;
            }
            output.Buffer() += '\n';
            output.FlushWhenLarge();
        });
        block.Flush(output.Buffer(), failures);
        report("line");
        if (!read) {
            WriteMessage("quelt-convert: reading standard input: " + std::string(std::strerror(errno)) + "\n");
            output.Finish();
            return kSomeNotConverted;
        }
    }
    if (!output.Finish()) {
        WriteMessage("quelt-convert: writing standard output: " + std::string(std::strerror(errno)) + "\n");
        return kSomeNotConverted;
    }
    return allConverted ? kAllConverted : kSomeNotConverted;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments = StartConsole(argc, argv);
    const int count = static_cast<int>(arguments.size());
    Options options;
    std::optional<Direction> direction;
    bool optionsEnded = false;
    for (int index = 0; index < count; ++index) {
        const std::string_view argument = arguments[static_cast<std::size_t>(index)];
        // Values may be negative, so only "--" starts an option.
        if (!optionsEnded && argument.starts_with("--")) {
            const std::size_t equals = argument.find('=');
            const std::string_view name = argument.substr(0, equals);
            std::optional<std::string_view> inlineValue;
            if (equals != std::string_view::npos) {
                inlineValue = argument.substr(equals + 1);
            }
            auto takeValue = [&]() -> std::optional<std::string_view> {
                if (inlineValue) {
                    return inlineValue;
                }
                if (index + 1 < count) {
                    return std::string_view(arguments[static_cast<std::size_t>(++index)]);
                }
                return std::nullopt;
            };
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "--help") {
                std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
                return std::fflush(stdout) == 0 ? kAllConverted : kSomeNotConverted;
            } else if (argument == "--version") {
                std::printf("quelt-convert %s\n", QUELT_VERSION);
                return std::fflush(stdout) == 0 ? kAllConverted : kSomeNotConverted;
            } else if (argument == "--header") {
                options.header = true;
            } else if (name == "--column") {
                const std::optional<std::string_view> value = takeValue();
                options.column = value ? ParseColumn(*value) : std::nullopt;
                if (!options.column) {
                    return UsageError("--column takes a field number from 1 up");
                }
            } else if (name == "--delimiter") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<char> delimiter = value ? ParseDelimiter(*value) : std::nullopt;
                if (!delimiter) {
                    return UsageError("--delimiter takes one character, or \\t for a tab");
                }
                options.delimiter = *delimiter;
                options.delimiterGiven = true;
            } else {
                return UsageError("unknown option " + std::string(argument));
            }
            continue;
        }
        if (!direction) {
            if (argument == "to-temperature") {
                direction = Direction::ToTemperature;
            } else if (argument == "to-resistance") {
                direction = Direction::ToResistance;
            } else {
                return UsageError("unknown command '" + std::string(argument) + "'");
            }
            continue;
        }
        options.values.push_back(argument);
    }
    if (!direction) {
        return UsageError("no command given");
    }
    options.direction = *direction;
    if ((options.header || options.delimiterGiven) && !options.column) {
        return UsageError("--header and --delimiter go with --column");
    }
    if (options.column && !options.values.empty()) {
        return UsageError("--column reads standard input; give no values");
    }
    return Run(options);
}
