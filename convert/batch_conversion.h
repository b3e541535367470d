#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class Direction { ToTemperature, ToResistance };

// Appends to output the text that the converter window shows for the
// converted value. Returns false, appending nothing and setting reason,
// when the text is not a number or the value lies outside the table.
bool AppendConverted(Direction direction, std::string_view text, std::string& output, std::string_view& reason);

struct ColumnOptions {
    std::size_t column;  // 1-based
    char delimiter;
};

// Column mode for one line (without its line ending): appends the line,
// the delimiter and the converted value of field column, so that the new
// field comes last and the rest of the line is untouched. A field in double
// quotes may hold the delimiter. On failure the new field is empty, field
// is the text that was read, and reason says why (a quote that is not
// closed among them); the result is false.
bool AppendConvertedLine(Direction direction, std::string_view line, const ColumnOptions& options, std::string& output,
                         std::string& field, std::string_view& reason);

struct ConversionFailure {
    std::size_t number;     // of the line or argument
    std::string_view text;  // as added
    std::string_view reason;
};

// Converts values a block at a time, one result per value: reading every
// value of a block first lets the conversions of neighbouring values
// overlap in the processor instead of waiting on each other. The results
// are those of AppendConverted. The texts added are not copied: they must
// stay in place until the block is flushed.
class BlockConverter {
public:
    static constexpr std::size_t kBlockSize = 256;

    explicit BlockConverter(Direction direction) : m_direction(direction) {}
    void Add(std::string_view text, std::size_t number);
    bool Full() const { return m_count == kBlockSize; }
    // Appends a line for each value added since the last flush: its result,
    // or nothing for a value that did not convert, which failures receives.
    void Flush(std::string& output, std::vector<ConversionFailure>& failures);

private:
    Direction m_direction;
    std::size_t m_count = 0;
    // Each value as numerator / denominator, exact doubles.
    std::array<double, kBlockSize> m_numerators{};
    std::array<double, kBlockSize> m_denominators{};
    std::array<bool, kBlockSize> m_isNumber{};
    std::array<std::size_t, kBlockSize> m_numbers{};
    std::array<std::string_view, kBlockSize> m_texts{};
};

// The name of the field that column mode appends: "celsius" or "ohms".
std::string_view ResultFieldName(Direction direction);

struct LineOptions {
    Direction direction;
    bool columnMode;
    ColumnOptions column;
    bool header;  // column mode: line 1 passes through with the new field's name
};

// Converts whole lines of standard input: lines holds complete lines, each
// ending with "\n" (a "\r" before it is not part of the line), except that
// the last piece of the input may lack its "\n". firstLine is the number of
// the first line. Appends each line's output line to output and a message
// for each line that did not convert to messages; says whether every line
// converted, and how many lines there were. Any cut of the input into
// pieces of whole lines gives the same output and messages.
struct LinesConverted {
    bool allConverted;
    std::size_t lines;
};
LinesConverted ConvertLines(const LineOptions& options, std::string_view lines, std::size_t firstLine,
                            std::string& output, std::string& messages);
