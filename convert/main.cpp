// quelt-convert: the converter window's conversions for whole columns of
// readings, in a script. Every value printed is the text the window shows.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "convert/batch_conversion.h"
#include "convert/console.h"
#include "convert/fit_command.h"
#include "convert/messages.h"
#include "convert/piece_conversion.h"
#include "convert/piece_reader.h"
#include "core/adc_code.h"
#include "core/its90.h"
#include "core/number_text.h"
#include "core/sensor.h"
#include "core/uncertainty.h"

namespace {

constexpr int kAllConverted = 0;
constexpr int kSomeNotConverted = 1;
constexpr int kUsageError = 2;
constexpr int kStoppedBySignal = 128;  // and the signal's number
constexpr std::size_t kMostThreads = 256;
constexpr std::size_t kLargestPieceSize = std::size_t{1} << 30;

constexpr std::string_view kUsage =
    "usage: quelt-convert [OPTIONS] to-temperature [OHMS...]\n"
    "       quelt-convert [OPTIONS] to-resistance [CELSIUS...]\n"
    "       quelt-convert fit --model cvd|its90 [OPTIONS] < POINTS\n"
    "\n"
    "Converts each value given, or each line of standard input, and prints one\n"
    "result per line with two decimals: by default with the PT100 table of IEC\n"
    "751:1983, as the converter window does. A value that does not convert\n"
    "leaves an empty line and a message on standard error. fit fits a\n"
    "thermometer's coefficients to its calibration points.\n"
    "\n"
    "  --standard S     1983 (the table, the default), 2008 (the IEC 60751:2008\n"
    "                   curve, A = 3.9083e-3, B = -5.775e-7, C = -4.183e-12) or\n"
    "                   its90 (a standard platinum resistance thermometer on\n"
    "                   ITS-90, with --rtpw)\n"
    "  --r0 OHMS        the nominal resistance at 0 degrees (default 100; 500 and\n"
    "                   1000 for Pt500 and Pt1000); the table scales by R0/100\n"
    "  --coefficients A,B,C\n"
    "                   the curve with a calibration certificate's coefficients\n"
    "  --lead OHMS      a two-wire circuit's lead resistance: taken off readings,\n"
    "                   added to converted resistances\n"
    "  --tolerance K    print the tolerance of class K (AA, A, B or C, IEC\n"
    "                   60751:2008) at each temperature after the result, in the\n"
    "                   result's unit; outside the class's range it is left empty\n"
    "  --element E      wire (wire-wound, the default) or film: where the\n"
    "                   classes hold\n"
    "  --decimals N     print every number with N decimals, 0 to 9 (default 2)\n"
    "\n"
    "  --rtpw OHMS      its90: the thermometer's resistance at the triple point\n"
    "                   of water\n"
    "  --subrange N     its90: the sub-range of its calibration, 1 to 11; 0 (the\n"
    "                   default without --deviation) is the reference function\n"
    "  --deviation NAME=VALUE,...\n"
    "                   its90: the certificate's deviation coefficients by the\n"
    "                   scale's names (a4,b4; a7,b7,c7; ...), any not given 0;\n"
    "                   without --subrange they name it\n"
    "  --kelvin         its90: temperatures in kelvin instead of degrees\n"
    "  --u-ohms U       to-temperature: each reading's standard uncertainty in\n"
    "                   ohms; a field follows with the temperature's, U/|dR/dt|\n"
    "  --u-celsius U    to-resistance: each temperature's, in degrees (or K); a\n"
    "                   field follows with the resistance's, U*|dR/dt|\n"
    "  --coverage K     multiply those uncertainties by K (default 1)\n"
    "  --adc-bits N --reference-ohms RREF\n"
    "                   to-temperature: each reading is the code of an N-bit\n"
    "                   ratiometric ADC (1 to 32), the resistance code*RREF/2^N\n"
    "\n"
    "  --column N       convert field N (from 1) of each input line and append\n"
    "                   the result as a new last field\n"
    "  --delimiter C    field delimiter for --column and fit: one byte, such as\n"
    "                   an ASCII character (default ','; '\\t' is a tab)\n"
    "  --header         with --column: pass the first line through, with the new\n"
    "                   fields' names (celsius, kelvin or ohms...) appended\n"
    "  --threads N      convert standard input on up to N threads (default: one\n"
    "                   per processor); the output is the same for any N\n"
    "  --piece-size B   read standard input in pieces of about B bytes of whole\n"
    "                   lines (default 131072); the output is the same for any B\n"
    "\n"
    "fit reads lines celsius,ohms or celsius,ohms,u_ohms (the resistance's\n"
    "standard uncertainty, which weighs the point) and prints the coefficients\n"
    "as options for quelt-convert, each point's line with its residuals in\n"
    "degrees and ohms, their standard deviation and the coefficients' standard\n"
    "uncertainties. It takes --header, --delimiter and --decimals (for the\n"
    "residuals; by default their shortest exact texts), and:\n"
    "  --model M        cvd: R0, A and B, and C when a point lies below 0\n"
    "                   degrees; its90 (with --subrange N and --rtpw OHMS): the\n"
    "                   sub-range's deviation coefficients\n"
    "\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 when every value converted, 1 when any did not, 2 for a\n"
    "usage error (and for points that fit cannot fit).\n";

constexpr std::size_t kDefaultPieceSize = 1 << 17;

std::string NominalOhmsProblem()
{
    return "--r0 takes a resistance in ohms from " + FormatShortest(kSmallestNominalOhms) + " up";
}

unsigned DefaultThreads();

enum class Command { ToTemperature, ToResistance, Fit };

struct Options {
    Conversion conversion;
    std::optional<std::size_t> column;
    char delimiter = ',';
    bool header = false;
    unsigned threads = DefaultThreads();
    std::size_t pieceSize = kDefaultPieceSize;
    std::vector<std::string_view> values;
    // --standard its90 and what describes the thermometer.
    bool its90 = false;
    std::optional<double> triplePointOhms;
    std::optional<int> subrange;
    std::vector<Its90Coefficient> deviation;
    std::optional<int> adcBits;
    std::optional<double> referenceOhms;
    std::optional<double> ohmsUncertainty;
    std::optional<double> celsiusUncertainty;
    std::optional<double> coverage;
    std::optional<FitModel> model;
    // The name of every option given, for the ones that go only with some
    // others.
    std::vector<std::string_view> given;
};

bool Given(const Options& options, std::string_view name)
{
    return std::find(options.given.begin(), options.given.end(), name) != options.given.end();
}

// The problem, with any text from the command line in it already escaped
// and cut as messages show it.
int UsageError(std::string_view problem)
{
    WriteMessage("quelt-convert: " + std::string(problem) + "\n" + std::string(kUsage));
    return kUsageError;
}

std::optional<CurveCoefficients> ParseCoefficients(std::string_view text)
{
    std::optional<double> parts[3];
    for (std::optional<double>& part : parts) {
        const std::size_t comma = text.find(',');
        part = ParseNumber(text.substr(0, comma));
        if (!part || !std::isfinite(*part)) {
            return std::nullopt;
        }
        if (&part != &parts[2]) {
            if (comma == std::string_view::npos) {
                return std::nullopt;
            }
            text.remove_prefix(comma + 1);
        } else if (comma != std::string_view::npos) {
            return std::nullopt;
        }
    }
    return CurveCoefficients{*parts[0], *parts[1], *parts[2]};
}

std::optional<ToleranceClass> ParseToleranceClass(std::string_view text)
{
    constexpr std::pair<std::string_view, ToleranceClass> kClasses[] = {
        {"AA", ToleranceClass::AA}, {"A", ToleranceClass::A}, {"B", ToleranceClass::B}, {"C", ToleranceClass::C}};
    for (const auto& [name, toleranceClass] : kClasses) {
        if (text == name) {
            return toleranceClass;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ParseNumberOfDecimals(std::string_view text)
{
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
        return static_cast<std::size_t>(text[0] - '0');
    }
    return std::nullopt;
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

// A sub-range's number, 0 to 11.
std::optional<int> ParseSubrange(std::string_view text)
{
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || !FindIts90Subrange(number)) {
        return std::nullopt;
    }
    return number;
}

// NAME=VALUE,... with finite values, appended to coefficients. The names
// stay in the text.
bool ParseDeviation(std::string_view text, std::vector<Its90Coefficient>& coefficients)
{
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        const std::size_t equals = part.find('=');
        if (equals == 0 || equals == std::string_view::npos) {
            return false;
        }
        const std::optional<double> value = ParseNumber(part.substr(equals + 1));
        if (!value) {
            return false;
        }
        coefficients.push_back({part.substr(0, equals), *value});
        if (comma == std::string_view::npos) {
            return true;
        }
        text.remove_prefix(comma + 1);
    }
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
        if (m_failure.empty()) {
            WriteOutput(text, m_failure);
        }
        return m_failure.empty();
    }
    // Says once why the output could not be written; true when it could.
    bool Report() const
    {
        if (!m_failure.empty()) {
            WriteMessage("quelt-convert: writing standard output: " + m_failure + "\n");
        }
        return m_failure.empty();
    }

private:
    std::string m_failure;
};

int ConvertValues(const Options& options, Output& output)
{
    BlockConverter block(options.conversion);
    bool allConverted = true;
    std::string converted;
    std::string messages;
    auto flush = [&] { allConverted = block.Flush(converted, messages, "argument") && allConverted; };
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
    const LineOptions lineOptions{options.conversion, options.column.has_value(),
                                  ColumnOptions{options.column.value_or(0), options.delimiter}, options.header};
    StopOnSignals();
    PieceReader reader(ReadInput, options.pieceSize);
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
        WriteMessage("quelt-convert: reading standard input: " + reader.Failure() + "\n");
        return kSomeNotConverted;
    }
    // Everything read before the signal is written: the output ends on a
    // whole line.
    if (reader.Stopped()) {
        return kStoppedBySignal + StopSignal();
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

// What fit reads the points with; everything else is for conversions.
constexpr std::string_view kFitOptions[] = {"--model", "--subrange", "--rtpw", "--header", "--delimiter", "--decimals"};

int Fit(const Options& options)
{
    for (const std::string_view name : options.given) {
        if (std::find(std::begin(kFitOptions), std::end(kFitOptions), name) == std::end(kFitOptions)) {
            return UsageError(std::string(name) + " does not go with fit");
        }
    }
    if (!options.values.empty()) {
        return UsageError("fit reads its points from standard input; give no values");
    }
    if (!options.model) {
        return UsageError("fit needs --model cvd or --model its90");
    }
    FitOptions fit;
    fit.model = *options.model;
    if (fit.model == FitModel::Its90) {
        if (!options.subrange || !options.triplePointOhms) {
            return UsageError("--model its90 needs --subrange N and --rtpw OHMS");
        }
        fit.subrange = *options.subrange;
        fit.triplePointOhms = *options.triplePointOhms;
    } else if (options.subrange || options.triplePointOhms) {
        return UsageError("--subrange and --rtpw go with --model its90");
    }
    fit.delimiter = options.delimiter;
    fit.header = options.header;
    if (Given(options, "--decimals")) {
        fit.decimals = options.conversion.decimals;
    }
    PieceReader reader(ReadInput, kDefaultPieceSize);
    const FitDone done = FitPoints(fit, reader);
    if (!done.problem.empty()) {
        WriteMessage("quelt-convert: " + done.problem + "\n");
    }
    return done.status == 0 ? WriteText(done.output) : done.status;
}

// The thermometer of --standard its90, into the conversion; the problem if
// there is one. Coefficients without a sub-range name it.
std::string MakeThermometer(Options& options)
{
    std::vector<std::string_view> names;
    for (const Its90Coefficient& coefficient : options.deviation) {
        names.push_back(coefficient.name);
    }
    int subrange = options.subrange.value_or(kIts90ReferenceOnly);
    if (!options.subrange && !names.empty()) {
        const std::optional<int> named = Its90SubrangeOfNames(names);
        if (!named) {
            for (const std::string_view name : names) {
                bool known = false;
                for (int n = kIts90ReferenceOnly; n <= kIts90HighestSubrange && !known; ++n) {
                    known = Its90CoefficientIndex(n, name).has_value();
                }
                if (!known) {
                    return "--deviation: no ITS-90 sub-range has a coefficient " + ShownText(name);
                }
            }
            return "--deviation: these coefficients do not name one ITS-90 sub-range; give --subrange N";
        }
        subrange = *named;
    }
    const Its90CalibrationResult made = Its90Calibration::Make(subrange, *options.triplePointOhms, options.deviation);
    if (made.fault != Its90Fault::None) {
        const std::string_view name =
            made.coefficientIndex < names.size() ? names[made.coefficientIndex] : std::string_view();
        return "--deviation: " + DescribeIts90Fault(made.fault, subrange, ShownText(name));
    }
    options.conversion.its90 = made.calibration;
    return {};
}

// Options that go only with others, and the thermometer: the problem if
// there is one.
std::string CombinationProblem(Options& options, Command command)
{
    const bool toTemperature = command == Command::ToTemperature;
    Conversion& conversion = options.conversion;
    if ((options.subrange || !options.deviation.empty()) && !options.triplePointOhms) {
        return "--subrange and --deviation need --rtpw OHMS, the thermometer's resistance at the triple point of "
               "water";
    }
    if (!options.its90 && (options.triplePointOhms || options.subrange || conversion.kelvin)) {
        return "--rtpw, --subrange, --deviation and --kelvin go with --standard its90";
    }
    if (options.model) {
        return "--model goes with fit";
    }
    if (options.its90) {
        if (!options.triplePointOhms) {
            return "--standard its90 needs --rtpw OHMS, the thermometer's resistance at the triple point of water";
        }
        if (Given(options, "--r0")) {
            return "--standard its90 takes --rtpw, the resistance at the triple point of water, not --r0";
        }
        if (Given(options, "--lead")) {
            return "--lead does not go with --standard its90: a standard thermometer is measured on four wires";
        }
        if (conversion.tolerance) {
            return "--tolerance gives the classes of IEC 60751's industrial thermometers: not with --standard its90";
        }
        if (std::string problem = MakeThermometer(options); !problem.empty()) {
            return problem;
        }
    }
    if (options.adcBits.has_value() != options.referenceOhms.has_value()) {
        return "--adc-bits and --reference-ohms go together";
    }
    if (options.adcBits) {
        if (!toTemperature) {
            return "--adc-bits reads ADC codes: it goes with to-temperature";
        }
        conversion.adc = AdcCodes{*options.adcBits, *options.referenceOhms};
    }
    if (options.ohmsUncertainty && !toTemperature) {
        return "--u-ohms is the uncertainty of readings: it goes with to-temperature (--u-celsius with "
               "to-resistance)";
    }
    if (options.celsiusUncertainty && toTemperature) {
        return "--u-celsius is the uncertainty of temperatures: it goes with to-resistance (--u-ohms with "
               "to-temperature)";
    }
    conversion.uncertainty = toTemperature ? options.ohmsUncertainty : options.celsiusUncertainty;
    if (options.coverage && !conversion.uncertainty) {
        return "--coverage goes with --u-ohms or --u-celsius";
    }
    conversion.coverage = options.coverage.value_or(1.0);
    return {};
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments = StartConsole(argc, argv);
    const int count = static_cast<int>(arguments.size());
    Options options;
    std::optional<Command> command;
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
            if (argument != "--") {
                options.given.push_back(name);
            }
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "--help") {
                return WriteText(kUsage);
            } else if (argument == "--version") {
                return WriteText("quelt-convert " QUELT_VERSION "\n");
            } else if (argument == "--header") {
                options.header = true;
            } else if (argument == "--kelvin") {
                options.conversion.kelvin = true;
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
            } else if (name == "--standard") {
                const std::optional<std::string_view> value = takeValue();
                options.its90 = value == "its90";
                if (value == "1983") {
                    options.conversion.sensor.standard = SensorStandard::Table1983;
                } else if (value == "2008") {
                    options.conversion.sensor.standard = SensorStandard::Curve;
                    options.conversion.sensor.coefficients = kIec60751Of2008;
                } else if (!options.its90) {
                    return UsageError("--standard takes 1983, 2008 or its90");
                }
            } else if (name == "--r0") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<double> ohms = value ? ParseNumber(*value) : std::nullopt;
                if (!ohms || FindSensorFault(Sensor{SensorStandard::Table1983, *ohms}) != SensorFault::None) {
                    return UsageError(NominalOhmsProblem());
                }
                options.conversion.sensor.nominalOhms = *ohms;
            } else if (name == "--coefficients") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<CurveCoefficients> coefficients = value ? ParseCoefficients(*value) : std::nullopt;
                if (!coefficients) {
                    return UsageError("--coefficients takes three numbers A,B,C");
                }
                options.conversion.sensor.standard = SensorStandard::Curve;
                options.conversion.sensor.coefficients = *coefficients;
            } else if (name == "--lead") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<double> ohms = value ? ParseNumber(*value) : std::nullopt;
                if (!ohms || !(*ohms >= 0.0) || !std::isfinite(*ohms)) {
                    return UsageError("--lead takes a resistance in ohms from 0 up");
                }
                options.conversion.leadOhms = *ohms;
            } else if (name == "--tolerance") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<ToleranceClass> toleranceClass = value ? ParseToleranceClass(*value) : std::nullopt;
                if (!toleranceClass) {
                    return UsageError("--tolerance takes a class: AA, A, B or C");
                }
                options.conversion.tolerance = toleranceClass;
            } else if (name == "--element") {
                const std::optional<std::string_view> value = takeValue();
                if (value == "wire") {
                    options.conversion.element = SensorElement::WireWound;
                } else if (value == "film") {
                    options.conversion.element = SensorElement::Film;
                } else {
                    return UsageError("--element takes wire or film");
                }
            } else if (name == "--decimals") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<std::size_t> decimals = value ? ParseNumberOfDecimals(*value) : std::nullopt;
                if (!decimals) {
                    return UsageError("--decimals takes a number of decimals from 0 to 9");
                }
                options.conversion.decimals = static_cast<int>(*decimals);
            } else if (name == "--delimiter") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<char> delimiter = value ? ParseDelimiter(*value) : std::nullopt;
                if (!delimiter) {
                    return UsageError("--delimiter takes one byte, or \\t for a tab");
                }
                options.delimiter = *delimiter;
            } else if (name == "--rtpw") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<double> ohms = value ? ParseNumber(*value) : std::nullopt;
                if (!ohms || Its90Calibration::Make(kIts90ReferenceOnly, *ohms, {}).fault != Its90Fault::None) {
                    return UsageError("--rtpw takes the resistance at the triple point of water in ohms, from " +
                                      FormatShortest(kSmallestNominalOhms) + " up");
                }
                options.triplePointOhms = ohms;
            } else if (name == "--subrange") {
                const std::optional<std::string_view> value = takeValue();
                options.subrange = value ? ParseSubrange(*value) : std::nullopt;
                if (!options.subrange) {
                    return UsageError(
                        "--subrange takes an ITS-90 sub-range from 1 to 11, or 0 for the reference "
                        "function alone");
                }
            } else if (name == "--deviation") {
                const std::optional<std::string_view> value = takeValue();
                if (!value || !ParseDeviation(*value, options.deviation)) {
                    return UsageError(
                        "--deviation takes NAME=VALUE,... with the ITS-90 coefficients' names, such as "
                        "a4=-1.2e-4,b4=3e-5");
                }
            } else if (name == "--adc-bits") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<std::size_t> bits = value ? ParseCount(*value) : std::nullopt;
                if (!bits || *bits > static_cast<std::size_t>(kMostAdcBits)) {
                    return UsageError("--adc-bits takes the ADC's number of bits, from 1 to 32");
                }
                options.adcBits = static_cast<int>(*bits);
            } else if (name == "--reference-ohms") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<double> ohms = value ? ParseNumber(*value) : std::nullopt;
                if (!ohms || FindAdcFault(kMostAdcBits, *ohms) != AdcFault::None) {
                    return UsageError("--reference-ohms takes the ADC's reference resistance in ohms, from " +
                                      FormatShortest(kSmallestNominalOhms) + " up");
                }
                options.referenceOhms = ohms;
            } else if (name == "--u-ohms" || name == "--u-celsius") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<double> uncertainty = value ? ParseNumber(*value) : std::nullopt;
                if (!uncertainty || FindUncertaintyFault(*uncertainty, 1.0) != UncertaintyFault::None) {
                    return UsageError(std::string(name) + " takes a standard uncertainty, a number from 0 up");
                }
                (name == "--u-ohms" ? options.ohmsUncertainty : options.celsiusUncertainty) = uncertainty;
            } else if (name == "--coverage") {
                const std::optional<std::string_view> value = takeValue();
                const std::optional<double> coverage = value ? ParseNumber(*value) : std::nullopt;
                if (!coverage || FindUncertaintyFault(0.0, *coverage) != UncertaintyFault::None) {
                    return UsageError("--coverage takes a coverage factor above 0, such as 2");
                }
                options.coverage = coverage;
            } else if (name == "--model") {
                const std::optional<std::string_view> value = takeValue();
                if (value == "cvd") {
                    options.model = FitModel::CallendarVanDusen;
                } else if (value == "its90") {
                    options.model = FitModel::Its90;
                } else {
                    return UsageError("--model takes cvd or its90");
                }
            } else {
                return UsageError("unknown option '" + ShownText(argument) + "'");
            }
            continue;
        }
        if (!command) {
            if (argument == "to-temperature") {
                command = Command::ToTemperature;
            } else if (argument == "to-resistance") {
                command = Command::ToResistance;
            } else if (argument == "fit") {
                command = Command::Fit;
            } else {
                return UsageError("unknown command '" + ShownText(argument) + "'");
            }
            continue;
        }
        options.values.push_back(argument);
    }
    if (!command) {
        return UsageError("no command given");
    }
    if (*command == Command::Fit) {
        return Fit(options);
    }
    options.conversion.direction =
        *command == Command::ToTemperature ? Direction::ToTemperature : Direction::ToResistance;
    if (Given(options, "--coefficients") && Given(options, "--standard")) {
        return UsageError("--coefficients gives the curve itself; give no --standard with it");
    }
    switch (FindSensorFault(options.conversion.sensor)) {
        case SensorFault::None:
            break;
        case SensorFault::NominalOhms:
            return UsageError(NominalOhmsProblem());
        case SensorFault::Coefficients:
            return UsageError("--coefficients: the curve must rise from -200 to 850 degrees and stay positive");
    }
    if (Given(options, "--element") && !options.conversion.tolerance) {
        return UsageError("--element goes with --tolerance");
    }
    if (std::string problem = CombinationProblem(options, *command); !problem.empty()) {
        return UsageError(problem);
    }
    if ((options.header || Given(options, "--delimiter")) && !options.column) {
        return UsageError("--header and --delimiter go with --column");
    }
    if (options.column && !options.values.empty()) {
        return UsageError("--column reads standard input; give no values");
    }
    Output output;
    return options.values.empty() ? ConvertStandardInput(options, output) : ConvertValues(options, output);
}
