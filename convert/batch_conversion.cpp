#include "convert/batch_conversion.h"

#include <cmath>
#include <optional>

#include "convert/messages.h"
#include "core/conversion.h"
#include "core/number_text.h"

namespace {

constexpr std::string_view kNotANumber = "not a number";
constexpr std::string_view kResistanceOutsideTable = "outside the table: resistance below 18.49 or from 390.26 ohms up";
constexpr std::string_view kTemperatureOutsideTable = "outside the table: temperature below -200 or above 850 degrees";
constexpr std::string_view kNoSuchField = "the line has no such field";
constexpr std::string_view kUnterminatedQuote = "the field's quote is not closed";

enum class FieldFound { Yes, NoSuchField, UnterminatedQuote };

// Finds field number column (1-based): its text, unquoted when it stands
// in double quotes ("" inside them is one quote).
FieldFound FindField(std::string_view line, const ColumnOptions& options, std::string& field)
{
    std::size_t position = 0;
    for (std::size_t index = 1;; ++index) {
        field.clear();
        bool closed = true;
        if (position < line.size() && line[position] == '"') {
            ++position;
            closed = false;
            while (position < line.size()) {
                if (line[position] == '"') {
                    if (position + 1 < line.size() && line[position + 1] == '"') {
                        field += '"';
                        position += 2;
                        continue;
                    }
                    ++position;
                    closed = true;
                    break;
                }
                field += line[position++];
            }
        }
        // Whatever follows up to the delimiter belongs to the field too.
        const std::size_t end = std::min(line.find(options.delimiter, position), line.size());
        field.append(line.substr(position, end - position));
        if (index == options.column) {
            return closed ? FieldFound::Yes : FieldFound::UnterminatedQuote;
        }
        if (end == line.size()) {
            return FieldFound::NoSuchField;
        }
        position = end + 1;
    }
}

// Converts a number; false when it lies outside the table.
bool ConvertValue(Direction direction, double value, double& result)
{
    if (direction == Direction::ToTemperature) {
        return ResistanceToTemperature(value, result);
    }
    result = TemperatureToResistance(value);
    return !std::isnan(result);
}

std::string_view OutsideTableReason(Direction direction)
{
    return direction == Direction::ToTemperature ? kResistanceOutsideTable : kTemperatureOutsideTable;
}

}  // namespace

bool AppendConverted(Direction direction, std::string_view text, std::string& output, std::string_view& reason)
{
    const std::optional<double> value = ParseNumber(text);
    if (!value) {
        reason = kNotANumber;
        return false;
    }
    double result = 0.0;
    if (!ConvertValue(direction, *value, result)) {
        reason = OutsideTableReason(direction);
        return false;
    }
    AppendTwoDecimals(result, output);
    return true;
}

bool AppendConvertedLine(Direction direction, std::string_view line, const ColumnOptions& options, std::string& output,
                         std::string& field, std::string_view& reason)
{
    output.append(line);
    output += options.delimiter;
    switch (FindField(line, options, field)) {
        case FieldFound::NoSuchField:
            field.clear();
            reason = kNoSuchField;
            return false;
        case FieldFound::UnterminatedQuote:
            reason = kUnterminatedQuote;
            return false;
        case FieldFound::Yes:
            break;
    }
    return AppendConverted(direction, field, output, reason);
}

void BlockConverter::Add(std::string_view text, std::size_t number)
{
    // The usual text is read in place, its division left for the flush,
    // where the divisions of a block overlap; ParseNumber reads the rest.
    double numerator = 0.0;
    double denominator = 1.0;
    bool isNumber = ParsePlainDecimal(text, numerator, denominator);
    if (!isNumber) {
        const std::optional<double> general = ParseNumber(text);
        isNumber = general.has_value();
        numerator = general.value_or(0.0);
    }
    m_isNumber[m_count] = isNumber;
    m_numerators[m_count] = numerator;
    m_denominators[m_count] = denominator;
    m_numbers[m_count] = number;
    // For the message, should the value not convert.
    m_texts[m_count] = text;
    ++m_count;
}

void BlockConverter::Flush(std::string& output, std::vector<ConversionFailure>& failures)
{
    std::array<double, kBlockSize> results{};
    std::array<bool, kBlockSize> converted{};
    std::array<double, kBlockSize> values;
    for (std::size_t i = 0; i < m_count; ++i) {
        values[i] = m_numerators[i] / m_denominators[i];
    }
    for (std::size_t i = 0; i < m_count; ++i) {
        converted[i] = m_isNumber[i] && ConvertValue(m_direction, values[i], results[i]);
    }
    for (std::size_t i = 0; i < m_count; ++i) {
        if (converted[i]) {
            AppendTwoDecimals(results[i], output);
        } else {
            const std::string_view reason = m_isNumber[i] ? OutsideTableReason(m_direction) : kNotANumber;
            failures.push_back({m_numbers[i], m_texts[i], reason});
        }
        output += '\n';
    }
    m_count = 0;
}

std::string_view ResultFieldName(Direction direction)
{
    return direction == Direction::ToTemperature ? "celsius" : "ohms";
}

LinesConverted ConvertLines(const LineOptions& options, std::string_view lines, std::size_t firstLine,
                            std::string& output, std::string& messages)
{
    bool allConverted = true;
    std::size_t lineNumber = firstLine;
    BlockConverter block(options.direction);
    std::vector<ConversionFailure> failures;
    auto flush = [&] {
        block.Flush(output, failures);
        for (const ConversionFailure& failure : failures) {
            AppendFailureMessage(messages, "line", failure.number, failure.text, failure.reason);
        }
        allConverted = allConverted && failures.empty();
        failures.clear();
    };
    std::string field;
    std::string_view reason;
    while (!lines.empty()) {
        const std::size_t newline = lines.find('\n');
        std::string_view line = lines.substr(0, newline);
        lines.remove_prefix(newline == std::string_view::npos ? lines.size() : newline + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!options.columnMode) {
            block.Add(line, lineNumber);
            if (block.Full()) {
                flush();
            }
        } else if (options.header && lineNumber == 1) {
            output.append(line);
            output += options.column.delimiter;
            output.append(ResultFieldName(options.direction));
            output += '\n';
        } else {
            if (!AppendConvertedLine(options.direction, line, options.column, output, field, reason)) {
                AppendFailureMessage(messages, "line", lineNumber, field, reason);
                allConverted = false;
            }
            output += '\n';
        }
        ++lineNumber;
    }
    flush();
    return {allConverted, lineNumber - firstLine};
}
