#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/its90.h"
#include "core/sensor.h"

enum class Direction { ToTemperature, ToResistance };

// The codes of a ratiometric ADC as readings: code × RREF / 2^N ohms.
struct AdcCodes {
    int bits;
    double referenceOhms;
};

// What a conversion does. The defaults are the converter window's: the
// 1983 table for 100 Ω, two decimals, no lead and no tolerance.
struct Conversion {
    Direction direction = Direction::ToTemperature;
    Sensor sensor;
    // A two-wire circuit's leads: taken off a reading before it converts to
    // a temperature, added to a converted resistance.
    double leadOhms = 0.0;
    // When set, the class's tolerance at the temperature follows the
    // result, after the separator: in °C for temperatures, in Ω (the band
    // times the slope) for resistances.
    std::optional<ToleranceClass> tolerance;
    SensorElement element = SensorElement::WireWound;
    char toleranceSeparator = '\t';
    int decimals = 2;
    // A standard platinum resistance thermometer on ITS-90 in place of
    // sensor, when set; temperatures are then T90, in kelvin with kelvin.
    std::optional<Its90Calibration> its90;
    bool kelvin = false;
    // When set, each reading is an ADC's code, and its resistance the
    // reading.
    std::optional<AdcCodes> adc;
    // When set, the standard uncertainty of each value (in Ω for
    // temperatures, in °C for resistances) gives the standard uncertainty
    // of its result, times coverage, after the tolerance: in °C (or K) for
    // temperatures, in Ω for resistances.
    std::optional<double> uncertainty;
    double coverage = 1.0;
};

// Appends to output the converted value as text with the conversion's
// decimals (with two, the text the converter window shows), and its
// tolerance and uncertainty when asked for. Returns false and sets reason
// when the text is not a number (or not an ADC code), the value lies
// outside the sensor's range or its result is not finite (nothing is
// appended but the empty fields that follow), or the temperature lies
// outside the tolerance class's range (the result is appended, the
// tolerance field is empty).
bool AppendConverted(const Conversion& conversion, std::string_view text, std::string& output,
                     std::string_view& reason);

// The same for a number already read.
bool AppendConvertedNumber(const Conversion& conversion, double value, std::string& output, std::string_view& reason);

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
bool AppendConvertedLine(const Conversion& conversion, std::string_view line, const ColumnOptions& options,
                         std::string& output, std::string& field, std::string_view& reason);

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

    explicit BlockConverter(const Conversion& conversion) : m_conversion(conversion) {}
    void Add(std::string_view text, std::size_t number);
    bool Empty() const { return m_count == 0; }
    bool Full() const { return m_count == kBlockSize; }
    // Appends a line for each value added since the last flush: its result,
    // or nothing for a value that did not convert, which failures receives.
    void Flush(std::string& output, std::vector<ConversionFailure>& failures);
    // The same, with a message for each value that did not convert appended
    // to messages, naming it as where ("line", "argument") and its number.
    // Returns whether every value converted.
    bool Flush(std::string& output, std::string& messages, std::string_view where);

private:
    const Conversion& m_conversion;
    std::size_t m_count = 0;
    // Each value as numerator / denominator, exact doubles.
    std::array<double, kBlockSize> m_numerators{};
    std::array<double, kBlockSize> m_denominators{};
    std::array<bool, kBlockSize> m_isNumber{};
    std::array<std::size_t, kBlockSize> m_numbers{};
    std::array<std::string_view, kBlockSize> m_texts{};
};

// The names of the fields that column mode appends, joined by the
// delimiter: "celsius", "kelvin" or "ohms", then the tolerance's and the
// uncertainty's.
std::string ResultFieldNames(const Conversion& conversion, char delimiter);

struct LineOptions {
    Conversion conversion;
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

class ReadyTexts;

struct PartConverted {
    bool allConverted;
    std::size_t lines;
    std::size_t bytes;  // of the lines taken
};

// ConvertLines for the pieces of one input, keeping what it prepares once.
class LineConverter {
public:
    explicit LineConverter(const LineOptions& options);
    ~LineConverter();

    // Computes the texts of the usual readings, the first time it is
    // called; worth it for an input of many lines, which then give the same
    // bytes faster.
    void PrepareTexts();

    // ConvertLines, stopping early once output and messages together hold
    // mostBytes: says how many lines, and how many bytes of lines, it took.
    PartConverted Convert(std::string_view lines, std::size_t firstLine, std::string& output, std::string& messages,
                          std::size_t mostBytes = std::numeric_limits<std::size_t>::max()) const;

private:
    // Appends the texts of the lines from position on while they are
    // ready, up to the line with which output reaches mostBytes; returns
    // where it stopped. Many lines are taken at once from manyAfter on,
    // which moves on past lines that cannot be.
    const char* AppendReadyLines(const char* position, const char* end, std::size_t& lineNumber, std::string& output,
                                 std::size_t mostBytes, const char*& manyAfter) const;

    LineOptions m_options;
    std::unique_ptr<const ReadyTexts> m_texts;
    bool m_textsTried = false;
};
