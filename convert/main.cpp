// quelt-convert: the converter window's conversions for whole columns of
// readings, in a script. Every value printed is the text the window shows.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "convert/batch_conversion.h"
#include "convert/console.h"
#include "convert/messages.h"
#include "convert/piece_conversion.h"
#include "convert/piece_reader.h"

namespace {

constexpr int kAllConverted = 0;
constexpr int kSomeNotConverted = 1;
constexpr int kUsageError = 2;
constexpr std::size_t kMostThreads = 256;
constexpr std::size_t kLargestPieceSize = std::size_t{1} << 30;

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
    "  --delimiter C    field delimiter for --column: one byte, such as an ASCII\n"
    "                   character (default ','; '\\t' is a tab)\n"
    "  --header         with --column: pass the first line through, with the new\n"
    "                   field's name (celsius or ohms) appended\n"
    "  --threads N      convert standard input on up to N threads (default: one\n"
    "                   per processor); the output is the same for any N\n"
    "  --piece-size B   read standard input in pieces of about B bytes of whole\n"
    "                   lines (default 131072); the output is the same for any B\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 when every value converted, 1 when any did not, 2 for a\n"
    "usage error.\n";

constexpr std::size_t kDefaultPieceSize = 1 << 17;

unsigned DefaultThreads();

struct Options {
    Direction direction = Direction::ToTemperature;
    std::optional<std::size_t> column;
    char delimiter = ',';
    bool delimiterGiven = false;
    bool header = false;
    unsigned threads = DefaultThreads();
    std::size_t pieceSize = kDefaultPieceSize;
    std::vector<std::string_view> values;
};

int UsageError(std::string_view problem)
{
    WriteMessage("quelt-convert: " + std::string(problem) + "\n" + std::string(kUsage));
    return kUsageError;
}

// A whole number from 1 up.
std::optional<std::size_t> ParseCount(std::string_view text)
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

// Writes to standard output; on failure, keeps what the system said.
class Output {
public:
    bool Write(std::string_view text)
    {
        if (m_failed) {
            return false;
        }
        if ((!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) ||
            std::fflush(stdout) != 0) {
            m_failed = true;
            m_error = errno;
        }
        return !m_failed;
    }
    // Says once why the output could not be written; true when it could.
    bool Report() const
    {
        if (m_failed) {
            WriteMessage("quelt-convert: writing standard output: " + std::string(std::strerror(m_error)) + "\n");
        }
        return !m_failed;
    }

private:
    bool m_failed = false;
    int m_error = 0;
};

int ConvertValues(const Options& options, Output& output)
{
    BlockConverter block(options.direction);
    std::vector<ConversionFailure> failures;
    bool allConverted = true;
    std::string converted;
    std::string messages;
    auto flush = [&] {
        block.Flush(converted, failures);
        for (const ConversionFailure& failure : failures) {
            AppendFailureMessage(messages, "argument", failure.number, failure.text, failure.reason);
        }
        allConverted = allConverted && failures.empty();
        failures.clear();
    };
    std::size_t number = 0;
    for (const std::string_view value : options.values) {
        block.Add(value, ++number);
        if (block.Full()) {
            flush();
        }
    }
    flush();
    output.Write(converted);
    WriteMessage(messages);
    if (!output.Report()) {
        return kSomeNotConverted;
    }
    return allConverted ? kAllConverted : kSomeNotConverted;
}

int ConvertStandardInput(const Options& options, Output& output)
{
    const LineOptions lineOptions{options.direction, options.column.has_value(),
                                  ColumnOptions{options.column.value_or(0), options.delimiter}, options.header};
    PieceReader reader(stdin, options.pieceSize);
    const PiecesConverted converted =
        ConvertPieces(reader, options.threads, lineOptions, [&](const std::string& text, const std::string& messages) {
            const bool written = output.Write(text);
            WriteMessage(messages);
            return written;
        });
    if (!output.Report()) {
        return kSomeNotConverted;
    }
    if (reader.Failed()) {
        WriteMessage("quelt-convert: reading standard input: " + std::string(std::strerror(errno)) + "\n");
        return kSomeNotConverted;
    }
    return converted.allConverted ? kAllConverted : kSomeNotConverted;
}

int WriteText(std::string_view text)
{
    Output output;
    output.Write(text);
    return output.Report() ? kAllConverted : kSomeNotConverted;
}

unsigned DefaultThreads()
{
    return std::max(1u, std::thread::hardware_concurrency());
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
                return WriteText(kUsage);
            } else if (argument == "--version") {
                return WriteText("quelt-convert " QUELT_VERSION "\n");
            } else if (argument == "--header") {
                options.header = true;
            } else if (name == "--column") {
                const std::optional<std::string_view> value = takeValue();
                options.column = value ? ParseCount(*value) : std::nullopt;
                if (!options.column) {
                    return UsageError("--column takes a field number from 1 up");
                }
            } else if (name == "--threads") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<std::size_t> threads = value ? ParseCount(*value) : std::nullopt;
                if (!threads || *threads > kMostThreads) {
                    return UsageError("--threads takes a number of threads from 1 to 256");
                }
                options.threads = static_cast<unsigned>(*threads);
            } else if (name == "--piece-size") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<std::size_t> size = value ? ParseCount(*value) : std::nullopt;
                if (!size || *size > kLargestPieceSize) {
                    return UsageError("--piece-size takes a number of bytes from 1 to 1073741824");
                }
                options.pieceSize = *size;
            } else if (name == "--delimiter") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<char> delimiter = value ? ParseDelimiter(*value) : std::nullopt;
                if (!delimiter) {
                    return UsageError("--delimiter takes one byte, or \\t for a tab");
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
    Output output;
    return options.values.empty() ? ConvertStandardInput(options, output) : ConvertValues(options, output);
}
