// What the page calls in the WebAssembly module: the window's conversions
// and texts, and quelt-convert's conversion of whole lines. Texts cross as
// UTF-8 in the module's memory: the page writes into a buffer it asks for,
// and reads a result text from the pointer and length that a call leaves.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <emscripten/emscripten.h>

#include "convert/batch_conversion.h"
#include "core/conversion.h"
#include "core/number_text.h"
#include "core/sensor.h"

#define QUELT_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE

namespace {

// Why the batch options cannot convert; the page words each.
enum class OptionFault : int {
    None = 0,
    NominalOhms = 1,   // R0 is not a resistance above 0, or too small for the scale
    Coefficients = 2,  // not three finite numbers, or a curve that does not rise
    Lead = 3,          // not a resistance from 0 up
    Decimals = 4,      // not 0 to 9
    Column = 5,        // not a field number from 1 up
    Delimiter = 6,     // a line break or a quote
};

std::string g_text;
std::string g_output;
std::string g_messages;
// The conversion of lines with the options set last. Its ready texts are
// prepared once, on the first part long enough to pay for them, as
// quelt-convert prepares them for an input of full pieces.
std::unique_ptr<LineConverter> g_lineConverter =
    std::make_unique<LineConverter>(LineOptions{Conversion{}, false, ColumnOptions{1, ','}, false});
constexpr std::size_t kLinesWorthTexts = std::size_t{1} << 19;  // bytes

std::string_view View(const char* text, std::size_t length)
{
    return std::string_view(text, length);
}

}  // namespace

// A buffer of size bytes for the page to write a text into, or null.
QUELT_EXPORT char* quelt_allocate(std::size_t size)
{
    return static_cast<char*>(std::malloc(size));
}

QUELT_EXPORT void quelt_release(char* buffer)
{
    std::free(buffer);
}

// The text that the last call below left: its first byte and its length.
QUELT_EXPORT const char* quelt_text()
{
    return g_text.data();
}

QUELT_EXPORT std::size_t quelt_text_length()
{
    return g_text.size();
}

QUELT_EXPORT void quelt_version()
{
    g_text = QUELT_VERSION;
}

// 1 and the number in *value when the text is a number as a box reads it;
// 0 otherwise, leaving *value.
QUELT_EXPORT int quelt_parse_number(const char* text, std::size_t length, double* value)
{
    const std::optional<double> number = ParseNumber(View(text, length));
    if (!number) {
        return 0;
    }
    *value = *number;
    return 1;
}

QUELT_EXPORT void quelt_format_shortest(double value)
{
    g_text = FormatShortest(value);
}

QUELT_EXPORT void quelt_format_two_decimals(double value)
{
    g_text = FormatTwoDecimals(value);
}

// The temperature at ohms, or celsius unchanged where ohms lies outside
// the table.
QUELT_EXPORT double quelt_resistance_to_temperature(double ohms, double celsius)
{
    ResistanceToTemperature(ohms, celsius);
    return celsius;
}

// NaN outside -200 °C to 850 °C.
QUELT_EXPORT double quelt_temperature_to_resistance(double celsius)
{
    return TemperatureToResistance(celsius);
}

// Sets the options of the conversions that follow, as quelt-convert's
// command line gives them: direction 0 to temperature, 1 to resistance;
// standard 0 the 1983 table, 1 the 2008 curve, 2 the curve with the
// coefficients a, b, c; tolerance -1 none, 0 to 3 the classes AA to C;
// element 0 wire-wound, 1 film; columnMode 0 a reading per line, 1 field
// column of lines split at delimiter, with a header line when header is 1.
// Returns an OptionFault, and keeps the options before on a fault.
QUELT_EXPORT int quelt_set_options(int direction, int standard, double nominalOhms, double a, double b, double c,
                                   double leadOhms, int tolerance, int element, int decimals, int columnMode,
                                   double column, int delimiter, int header)
{
    Conversion conversion;
    conversion.direction = direction == 1 ? Direction::ToResistance : Direction::ToTemperature;
    conversion.sensor.nominalOhms = nominalOhms;
    if (standard != 0) {
        conversion.sensor.standard = SensorStandard::Curve;
        conversion.sensor.coefficients = kIec60751Of2008;
    }
    if (standard == 2) {
        conversion.sensor.coefficients = CurveCoefficients{a, b, c};
    }
    switch (FindSensorFault(conversion.sensor)) {
        case SensorFault::NominalOhms:
            return static_cast<int>(OptionFault::NominalOhms);
        case SensorFault::Coefficients:
            return static_cast<int>(OptionFault::Coefficients);
        case SensorFault::None:
            break;
    }
    if (!(leadOhms >= 0.0) || !std::isfinite(leadOhms)) {
        return static_cast<int>(OptionFault::Lead);
    }
    conversion.leadOhms = leadOhms;
    if (tolerance >= 0 && tolerance <= 3) {
        conversion.tolerance = static_cast<ToleranceClass>(tolerance);
    }
    conversion.element = element == 1 ? SensorElement::Film : SensorElement::WireWound;
    if (decimals < 0 || decimals > 9) {
        return static_cast<int>(OptionFault::Decimals);
    }
    conversion.decimals = decimals;
    const bool columns = columnMode == 1;
    if (columns && !(column >= 1.0 && column <= 1e9 && column == std::floor(column))) {
        return static_cast<int>(OptionFault::Column);
    }
    if (columns && (delimiter < 0 || delimiter > 255 || delimiter == '\n' || delimiter == '\r' || delimiter == '"')) {
        return static_cast<int>(OptionFault::Delimiter);
    }
    const char delimiterByte = static_cast<char>(columns ? delimiter : ',');
    g_lineConverter = std::make_unique<LineConverter>(
        LineOptions{conversion, columns, ColumnOptions{columns ? static_cast<std::size_t>(column) : 1, delimiterByte},
                    columns && header == 1});
    return static_cast<int>(OptionFault::None);
}

// Converts whole lines as quelt-convert converts its standard input: lines
// holds complete lines, each ending with "\n" except perhaps the input's
// last, and firstLine is the number of the first. The output lines and the
// messages are left for quelt_output and quelt_messages. Returns the number
// of lines.
QUELT_EXPORT std::size_t quelt_convert_lines(const char* lines, std::size_t length, std::size_t firstLine)
{
    g_output.clear();
    g_messages.clear();
    if (length >= kLinesWorthTexts) {
        g_lineConverter->PrepareTexts();
    }
    return g_lineConverter->Convert(View(lines, length), firstLine, g_output, g_messages).lines;
}

QUELT_EXPORT const char* quelt_output()
{
    return g_output.data();
}

QUELT_EXPORT std::size_t quelt_output_length()
{
    return g_output.size();
}

QUELT_EXPORT const char* quelt_messages()
{
    return g_messages.data();
}

QUELT_EXPORT std::size_t quelt_messages_length()
{
    return g_messages.size();
}
