#include "convert/batch_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "convert/messages.h"
#include "convert/ready_texts.h"
#include "core/adc_code.h"
#include "core/conversion.h"
#include "core/its90.h"
#include "core/number_text.h"
#include "core/reading.h"
#include "core/sensor.h"
#include "core/uncertainty.h"

namespace {

constexpr std::string_view kNotANumber = "not a number";
constexpr std::string_view kNotFinite = "the result is too large to be a finite number";
constexpr std::string_view kNoUncertainty = "the uncertainty cannot be carried through the curve here";
constexpr std::string_view kResistanceOutsideTable = "outside the table: resistance below 18.49 or from 390.26 ohms up";
constexpr std::string_view kTemperatureOutsideTable = "outside the table: temperature below -200 or above 850 degrees";
constexpr std::string_view kResistanceOutsideSensor = "outside the sensor's range of resistances";
constexpr std::string_view kTemperatureOutsideCurve = "outside the curve: temperature below -200 or above 850 degrees";

// Where each class holds, by element: wire-wound, then film.
constexpr std::string_view kOutsideToleranceClass[4][2] = {
    {"outside the range of class AA for a wire-wound element, -50 to 250 degrees",
     "outside the range of class AA for a film element, 0 to 150 degrees"},
    {"outside the range of class A for a wire-wound element, -100 to 450 degrees",
     "outside the range of class A for a film element, -30 to 300 degrees"},
    {"outside the range of class B for a wire-wound element, -196 to 600 degrees",
     "outside the range of class B for a film element, -50 to 500 degrees"},
    {"outside the range of class C for a wire-wound element, -196 to 600 degrees",
     "outside the range of class C for a film element, -50 to 600 degrees"},
};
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

bool IsWindowsConversion(const Conversion& conversion)
{
    return conversion.sensor.standard == SensorStandard::Table1983 && conversion.sensor.nominalOhms == 100.0 &&
           conversion.leadOhms == 0.0;
}

// What became of a value: converted, or why not. A large R0 can take a
// resistance past the largest double, which is no result either.
enum class Outcome { Converted, NotANumber, NotACode, OutsideRange, NotFinite };

// The reason of a code that the conversion's ADC does not give, for each
// number of bits, made once.
std::string_view NotACodeReason(int bits)
{
    static const std::array<std::string, kMostAdcBits + 1> reasons = [] {
        std::array<std::string, kMostAdcBits + 1> texts;
        for (int n = kFewestAdcBits; n <= kMostAdcBits; ++n) {
            texts[static_cast<std::size_t>(n)] = "not a code of a " + std::to_string(n) +
                                                 "-bit ADC: a whole number from 0 to " +
                                                 std::to_string((std::uint64_t{1} << n) - 1);
        }
        return texts;
    }();
    return reasons[static_cast<std::size_t>(bits)];
}

// The reason of a value outside an ITS-90 sub-range, for each, made once.
std::string_view Its90OutsideReason(int subrange)
{
    static const std::array<std::string, kIts90HighestSubrange + 1> reasons = [] {
        std::array<std::string, kIts90HighestSubrange + 1> texts;
        for (int n = kIts90ReferenceOnly; n <= kIts90HighestSubrange; ++n) {
            texts[static_cast<std::size_t>(n)] = DescribeIts90Outside(n);
        }
        return texts;
    }();
    return reasons[static_cast<std::size_t>(subrange)];
}

// The ITS-90 conversions, T90 in kelvin for temperatures found.
Outcome ConvertOnIts90(const Conversion& conversion, double value, double& result)
{
    const Its90Calibration& calibration = *conversion.its90;
    std::optional<double> converted;
    if (conversion.direction == Direction::ToTemperature) {
        converted = Its90Temperature(calibration, value);
    } else {
        converted =
            conversion.kelvin ? Its90Resistance(calibration, value) : Its90ResistanceAtCelsius(calibration, value);
    }
    if (!converted) {
        return Outcome::OutsideRange;
    }
    if (!std::isfinite(*converted)) {
        return Outcome::NotFinite;
    }
    result = *converted;
    return Outcome::Converted;
}

Outcome ConvertValue(const Conversion& conversion, double value, double& result)
{
    if (conversion.adc) {
        const std::optional<double> ohms = AdcCodeOhms(value, conversion.adc->bits, conversion.adc->referenceOhms);
        if (!ohms) {
            return Outcome::NotACode;
        }
        value = *ohms;
    }
    if (conversion.its90) {
        return ConvertOnIts90(conversion, value, result);
    }
    const std::optional<double> converted = conversion.direction == Direction::ToTemperature
                                                ? ReadingToTemperature(conversion.sensor, conversion.leadOhms, value)
                                                : TemperatureToReading(conversion.sensor, conversion.leadOhms, value);
    if (converted) {
        result = *converted;
        return Outcome::Converted;
    }
    // A temperature in the sensor's range always has a resistance; when
    // none came, it lies beyond the largest double.
    if (conversion.direction == Direction::ToResistance && !std::isnan(SensorResistance(conversion.sensor, value))) {
        return Outcome::NotFinite;
    }
    return Outcome::OutsideRange;
}

std::string_view OutsideRangeReason(const Conversion& conversion)
{
    if (conversion.its90) {
        return Its90OutsideReason(conversion.its90->Subrange());
    }
    if (IsWindowsConversion(conversion)) {
        return conversion.direction == Direction::ToTemperature ? kResistanceOutsideTable : kTemperatureOutsideTable;
    }
    if (conversion.direction == Direction::ToTemperature) {
        return kResistanceOutsideSensor;
    }
    return conversion.sensor.standard == SensorStandard::Table1983 ? kTemperatureOutsideTable
                                                                   : kTemperatureOutsideCurve;
}

void AppendNumber(const Conversion& conversion, double value, std::string& output)
{
    if (conversion.decimals == 2) {
        AppendTwoDecimals(value, output);
    } else {
        AppendFixedDecimals(value, conversion.decimals, output);
    }
}

// The tolerance field after a converted value: its separator, then the
// band. False, with the field empty, outside the class's range.
bool AppendTolerance(const Conversion& conversion, double input, double result, std::string& output,
                     std::string_view& reason)
{
    output += conversion.toleranceSeparator;
    const double celsius = conversion.direction == Direction::ToTemperature ? result : input;
    const std::optional<double> band = ToleranceAt(*conversion.tolerance, conversion.element, celsius);
    if (!band) {
        reason = kOutsideToleranceClass[static_cast<int>(*conversion.tolerance)]
                                       [conversion.element == SensorElement::WireWound ? 0 : 1];
        return false;
    }
    const double width =
        conversion.direction == Direction::ToTemperature ? *band : *band * SensorSlope(conversion.sensor, celsius);
    if (!std::isfinite(width)) {
        reason = kNotFinite;
        return false;
    }
    AppendNumber(conversion, width, output);
    return true;
}

// The uncertainty field after a converted value and its tolerance: its
// separator, then k · u carried through the slope at the temperature.
bool AppendUncertainty(const Conversion& conversion, double input, double result, std::string& output,
                       std::string_view& reason)
{
    output += conversion.toleranceSeparator;
    const bool toTemperature = conversion.direction == Direction::ToTemperature;
    const double given = *conversion.uncertainty;
    double uncertainty = 0.0;
    if (conversion.its90) {
        const Its90Calibration& calibration = *conversion.its90;
        const double kelvin = toTemperature       ? result
                              : conversion.kelvin ? input
                                                  : Its90KelvinAtCelsius(calibration, input).value_or(input);
        uncertainty = toTemperature ? TemperatureUncertainty(calibration, kelvin, given, conversion.coverage)
                                    : ResistanceUncertainty(calibration, kelvin, given, conversion.coverage);
    } else {
        uncertainty = toTemperature ? TemperatureUncertainty(conversion.sensor, result, given, conversion.coverage)
                                    : ResistanceUncertainty(conversion.sensor, input, given, conversion.coverage);
    }
    if (!std::isfinite(uncertainty)) {
        reason = std::isnan(uncertainty) ? kNoUncertainty : kNotFinite;
        return false;
    }
    AppendNumber(conversion, uncertainty, output);
    return true;
}

// The empty fields that follow a value that did not convert.
void AppendEmptyFields(const Conversion& conversion, std::string& output)
{
    if (conversion.tolerance) {
        output += conversion.toleranceSeparator;
    }
    if (conversion.uncertainty) {
        output += conversion.toleranceSeparator;
    }
}

// Appends the result of one value, and its tolerance and uncertainty when
// asked for. T90 is converted in kelvin, and shown in °C unless asked
// otherwise.
bool AppendResult(const Conversion& conversion, Outcome outcome, double input, double result, std::string& output,
                  std::string_view& reason)
{
    if (outcome != Outcome::Converted) {
        reason = outcome == Outcome::NotANumber     ? kNotANumber
                 : outcome == Outcome::NotACode     ? NotACodeReason(conversion.adc->bits)
                 : outcome == Outcome::OutsideRange ? OutsideRangeReason(conversion)
                                                    : kNotFinite;
        AppendEmptyFields(conversion, output);
        return false;
    }
    const bool inKelvin = conversion.its90 && conversion.direction == Direction::ToTemperature;
    AppendNumber(conversion, inKelvin && !conversion.kelvin ? Its90CelsiusOfKelvin(*conversion.its90, result) : result,
                 output);
    bool complete = !conversion.tolerance || AppendTolerance(conversion, input, result, output, reason);
    if (conversion.uncertainty) {
        std::string_view uncertaintyReason;
        if (!AppendUncertainty(conversion, input, result, output, uncertaintyReason) && complete) {
            reason = uncertaintyReason;
            complete = false;
        }
    }
    return complete;
}

// The results of a block of ITS-90 readings, converted together, each
// that of ConvertValue.
void ConvertIts90Readings(const Conversion& conversion, std::span<const double> values, std::span<const bool> isNumber,
                          std::span<double> results, std::span<Outcome> outcomes)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        outcomes[i] = isNumber[i] ? Outcome::Converted : Outcome::NotANumber;
        results[i] = isNumber[i] ? values[i] : std::numeric_limits<double>::quiet_NaN();
        if (isNumber[i] && conversion.adc) {
            const std::optional<double> ohms =
                AdcCodeOhms(values[i], conversion.adc->bits, conversion.adc->referenceOhms);
            outcomes[i] = ohms ? Outcome::Converted : Outcome::NotACode;
            results[i] = ohms.value_or(std::numeric_limits<double>::quiet_NaN());
        }
    }
    Its90Temperatures(*conversion.its90, results, results);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (outcomes[i] == Outcome::Converted && std::isnan(results[i])) {
            outcomes[i] = Outcome::OutsideRange;
        }
    }
}

}  // namespace

bool AppendConverted(const Conversion& conversion, std::string_view text, std::string& output, std::string_view& reason)
{
    const std::optional<double> value = ParseNumber(text);
    if (!value) {
        return AppendResult(conversion, Outcome::NotANumber, 0.0, 0.0, output, reason);
    }
    return AppendConvertedNumber(conversion, *value, output, reason);
}

bool AppendConvertedNumber(const Conversion& conversion, double value, std::string& output, std::string_view& reason)
{
    double result = 0.0;
    const Outcome outcome = ConvertValue(conversion, value, result);
    return AppendResult(conversion, outcome, value, result, output, reason);
}

bool AppendConvertedLine(const Conversion& conversion, std::string_view line, const ColumnOptions& options,
                         std::string& output, std::string& field, std::string_view& reason)
{
    output.append(line);
    output += options.delimiter;
    switch (FindField(line, options, field)) {
        case FieldFound::NoSuchField:
            field.clear();
            reason = kNoSuchField;
            break;
        case FieldFound::UnterminatedQuote:
            reason = kUnterminatedQuote;
            break;
        case FieldFound::Yes:
            return AppendConverted(conversion, field, output, reason);
    }
    AppendEmptyFields(conversion, output);
    return false;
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
    std::array<Outcome, kBlockSize> outcomes{};
    std::array<double, kBlockSize> values;
    for (std::size_t i = 0; i < m_count; ++i) {
        values[i] = m_numerators[i] / m_denominators[i];
    }
    if (m_conversion.its90 && m_conversion.direction == Direction::ToTemperature) {
        ConvertIts90Readings(m_conversion, std::span(values).first(m_count), std::span(m_isNumber).first(m_count),
                             results, outcomes);
    } else {
        for (std::size_t i = 0; i < m_count; ++i) {
            outcomes[i] = m_isNumber[i] ? ConvertValue(m_conversion, values[i], results[i]) : Outcome::NotANumber;
        }
    }
    std::string_view reason;
    for (std::size_t i = 0; i < m_count; ++i) {
        if (!AppendResult(m_conversion, outcomes[i], values[i], results[i], output, reason)) {
            failures.push_back({m_numbers[i], m_texts[i], reason});
        }
        output += '\n';
    }
    m_count = 0;
}

bool BlockConverter::Flush(std::string& output, std::string& messages, std::string_view where)
{
    std::vector<ConversionFailure> failures;
    Flush(output, failures);
    for (const ConversionFailure& failure : failures) {
        AppendFailureMessage(messages, where, failure.number, failure.text, failure.reason);
    }
    return failures.empty();
}

std::string ResultFieldNames(const Conversion& conversion, char delimiter)
{
    const bool toTemperature = conversion.direction == Direction::ToTemperature;
    const std::string_view temperature = conversion.kelvin ? "kelvin" : "celsius";
    std::string names(toTemperature ? temperature : "ohms");
    if (conversion.tolerance) {
        names += delimiter;
        names += toTemperature ? "tolerance_celsius" : "tolerance_ohms";
    }
    if (conversion.uncertainty) {
        names += delimiter;
        names += "u_";
        names += toTemperature ? temperature : "ohms";
    }
    return names;
}

LinesConverted ConvertLines(const LineOptions& options, std::string_view lines, std::size_t firstLine,
                            std::string& output, std::string& messages)
{
    const PartConverted converted = LineConverter(options).Convert(lines, firstLine, output, messages);
    return {converted.allConverted, converted.lines};
}

LineConverter::LineConverter(const LineOptions& options) : m_options(options)
{
    // A line's tolerance and uncertainty are fields of their own in a
    // column of fields.
    if (m_options.columnMode) {
        m_options.conversion.toleranceSeparator = m_options.column.delimiter;
    }
}

LineConverter::~LineConverter() = default;

void LineConverter::PrepareTexts()
{
    // The texts are for readings of the industrial sensors' range: not for
    // an SPRT's nor for ADC codes.
    const Conversion& conversion = m_options.conversion;
    if (m_textsTried || m_options.columnMode || conversion.its90 || conversion.adc) {
        return;
    }
    m_textsTried = true;
    auto texts = std::make_unique<const ReadyTexts>(m_options.conversion);
    if (!texts->Empty()) {
        m_texts = std::move(texts);
    }
}

const char* LineConverter::AppendReadyLines(const char* position, const char* end, std::size_t& lineNumber,
                                            std::string& output, std::size_t mostBytes, const char*& manyAfter) const
{
    // The texts are written into room made ahead, a stretch at a time, and
    // the output is cut to what they took at the end.
    constexpr std::size_t kStretch = std::size_t{1} << 14;
    static_assert(kStretch >= ReadyTexts::kRoomForUsualLines);
    std::size_t used = output.size();
    while (used < mostBytes) {
        if (output.size() - used < ReadyTexts::kRoomForUsualLines) {
            output.resize(used + kStretch);
        }
        char* const start = output.data() + used;
        char* out = start;
        std::size_t lines = 0;
        if (position >= manyAfter) {
            lines = m_texts->AppendUsualLines(position, end, out);
            // Where many lines of the usual form do not follow, the lines of
            // the next bytes that it would look at go one by one.
            manyAfter = lines == 0 ? position + ReadyTexts::kUsualLinesAtOnce : position;
        }
        if (lines == 0) {
            // A line of another form, or one near the end.
            const char* const slot = m_texts->Find(position, end);
            if (slot == nullptr) {
                break;
            }
            std::memcpy(out, slot, ReadyTexts::kSlotSize);
            out += ReadyTexts::Length(slot);
            lines = 1;
        }
        lineNumber += lines;
        used += static_cast<std::size_t>(out - start);
    }
    output.resize(used);
    return position;
}

PartConverted LineConverter::Convert(std::string_view lines, std::size_t firstLine, std::string& output,
                                     std::string& messages, std::size_t mostBytes) const
{
    const LineOptions& options = m_options;
    const bool ready = m_texts != nullptr;
    bool allConverted = true;
    std::size_t lineNumber = firstLine;
    BlockConverter block(options.conversion);
    auto flush = [&] { allConverted = block.Flush(output, messages, "line") && allConverted; };
    auto full = [&] { return output.size() + messages.size() >= mostBytes; };
    std::string field;
    std::string_view reason;
    const char* position = lines.data();
    const char* const end = position + lines.size();
    const char* manyAfter = position;
    while (position != end && !full()) {
        if (ready) {
            // Lines in a block wait for it: a ready text must not pass them.
            if (const char* peek = position; !block.Empty() && m_texts->Find(peek, end) != nullptr) {
                flush();
            }
            if (block.Empty()) {
                position = AppendReadyLines(position, end, lineNumber, output,
                                            mostBytes - std::min(mostBytes, messages.size()), manyAfter);
                if (position == end || full()) {
                    break;
                }
            }
        }
        const auto* newline =
            static_cast<const char*>(std::memchr(position, '\n', static_cast<std::size_t>(end - position)));
        std::string_view line(position, static_cast<std::size_t>((newline != nullptr ? newline : end) - position));
        position = newline != nullptr ? newline + 1 : end;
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
            output.append(ResultFieldNames(options.conversion, options.column.delimiter));
            output += '\n';
        } else {
            if (!AppendConvertedLine(options.conversion, line, options.column, output, field, reason)) {
                AppendFailureMessage(messages, "line", lineNumber, field, reason);
                allConverted = false;
            }
            output += '\n';
        }
        ++lineNumber;
    }
    flush();
    return {allConverted, lineNumber - firstLine, static_cast<std::size_t>(position - lines.data())};
}
