#include "convert/fit_command.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "convert/messages.h"
#include "core/conversion.h"
#include "core/fit.h"
#include "core/its90.h"
#include "core/number_text.h"

namespace {

constexpr std::string_view kCurveNames[] = {"r0", "a", "b", "c"};

struct Points {
    std::vector<double> celsius;
    std::vector<double> ohms;
    std::vector<double> uncertainties;
    // Each point's line, as read without its line end, and its number.
    std::vector<std::string> lines;
    std::vector<std::size_t> lineNumbers;
    std::string header;
};

bool IsBlank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string LineName(std::size_t number)
{
    return "line " + std::to_string(number);
}

// Reads the point on a line into points; the problem when it is none.
std::string ReadPoint(std::string_view line, std::size_t number, char delimiter, Points& points)
{
    double values[3] = {};
    std::size_t fields = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(line.find(delimiter, start), line.size());
        if (fields == 3) {
            fields = 4;
            break;
        }
        const std::string_view text = line.substr(start, end - start);
        const std::optional<double> value = ParseNumber(text);
        if (!value) {
            return LineName(number) + ": '" + ShownText(text) + "': not a number";
        }
        values[fields++] = *value;
        if (end == line.size()) {
            break;
        }
        start = end + 1;
    }
    if (fields < 2 || fields > 3) {
        return LineName(number) + ": a point is celsius and ohms, and optionally the standard uncertainty of ohms";
    }
    const bool withUncertainty = fields == 3;
    if (!points.celsius.empty() && withUncertainty != !points.uncertainties.empty()) {
        return LineName(number) + ": every point gives the uncertainty of its resistance, or none does";
    }
    points.celsius.push_back(values[0]);
    points.ohms.push_back(values[1]);
    if (withUncertainty) {
        points.uncertainties.push_back(values[2]);
    }
    points.lines.emplace_back(line);
    points.lineNumbers.push_back(number);
    return {};
}

// Reads every line of the input; the problem with the first that is not a
// point. Blank lines are passed over.
std::string ReadPoints(const FitOptions& options, PieceReader& reader, Points& points)
{
    PieceBytes piece;
    std::size_t number = 0;
    while (reader.Next(piece)) {
        std::string_view rest = piece.View();
        while (!rest.empty()) {
            const std::size_t newline = rest.find('\n');
            std::string_view line = rest.substr(0, newline);
            rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            ++number;
            if (options.header && number == 1) {
                points.header = line;
            } else if (!IsBlank(line)) {
                if (std::string problem = ReadPoint(line, number, options.delimiter, points); !problem.empty()) {
                    return problem;
                }
            }
        }
    }
    return {};
}

void AppendFitNumber(double value, const std::optional<int>& decimals, std::string& output)
{
    if (decimals) {
        AppendFixedDecimals(value, *decimals, output);
    } else {
        output += FormatShortest(value);
    }
}

// The options that give the fitted thermometer back to quelt-convert.
std::string OptionsOf(const FitOptions& options, std::span<const double> coefficients)
{
    std::string text;
    if (options.model == FitModel::CallendarVanDusen) {
        text = "--r0 " + FormatShortest(coefficients[0]) + " --coefficients ";
        for (std::size_t i = 1; i < 4; ++i) {
            text += i == 1 ? "" : ",";
            text += FormatShortest(i < coefficients.size() ? coefficients[i] : 0.0);
        }
        return text;
    }
    text = "--standard its90 --rtpw " + FormatShortest(options.triplePointOhms) + " --subrange " +
           std::to_string(options.subrange) + " --deviation ";
    const std::span<const std::string_view> names = FindIts90Subrange(options.subrange)->coefficientNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += i == 0 ? "" : ",";
        text += names[i];
        text += '=';
        text += FormatShortest(coefficients[i]);
    }
    return text;
}

std::string Describe(const FitOptions& options, const Points& points, const FitReport& report)
{
    std::string output = OptionsOf(options, report.coefficients) + "\n\n";
    const char delimiter = options.delimiter;
    if (options.header) {
        output += points.header;
    } else {
        output += "celsius";
        output += delimiter;
        output += "ohms";
        if (!points.uncertainties.empty()) {
            output += delimiter;
            output += "u_ohms";
        }
    }
    output += delimiter;
    output += "residual_celsius";
    output += delimiter;
    output += "residual_ohms\n";
    for (std::size_t i = 0; i < points.lines.size(); ++i) {
        output += points.lines[i];
        output += delimiter;
        AppendFitNumber(report.residualCelsius[i], options.decimals, output);
        output += delimiter;
        AppendFitNumber(report.residualOhms[i], options.decimals, output);
        output += '\n';
    }
    output += "\nresidual standard deviation: ";
    if (report.degreesOfFreedom == 0) {
        output += "none, with as many points as coefficients\n";
    } else {
        AppendFitNumber(report.residualStandardDeviationCelsius, options.decimals, output);
        output += " degrees, ";
        AppendFitNumber(report.residualStandardDeviationOhms, options.decimals, output);
        output += " ohms (" + std::to_string(report.degreesOfFreedom) + " degrees of freedom)\n";
    }
    output += "standard uncertainties: ";
    if (std::isnan(report.standardUncertainties[0])) {
        output += "none, with as many points as coefficients and no uncertainties of the points\n";
        return output;
    }
    const std::span<const std::string_view> names = options.model == FitModel::CallendarVanDusen
                                                        ? std::span<const std::string_view>(kCurveNames)
                                                        : FindIts90Subrange(options.subrange)->coefficientNames;
    for (std::size_t i = 0; i < report.standardUncertainties.size(); ++i) {
        output += i == 0 ? "" : ", ";
        output += names[i];
        output += ' ';
        output += FormatShortest(report.standardUncertainties[i]);
        if (options.model == FitModel::CallendarVanDusen && i == 0) {
            output += " ohms";
        }
    }
    output += '\n';
    return output;
}

}  // namespace

FitDone FitPoints(const FitOptions& options, PieceReader& reader)
{
    Points points;
    std::string problem = ReadPoints(options, reader, points);
    if (reader.Failed()) {
        return {1, {}, "reading standard input: " + reader.Failure()};
    }
    if (!problem.empty()) {
        return {2, {}, "fit: " + problem};
    }
    FitReport report;
    if (options.model == FitModel::CallendarVanDusen) {
        report = FitCallendarVanDusen(points.celsius, points.ohms, points.uncertainties).report;
        problem = DescribeCurveFitFault(report);
    } else {
        report = FitIts90Deviation(options.subrange, options.triplePointOhms, points.celsius, points.ohms,
                                   points.uncertainties)
                     .report;
        problem = DescribeIts90FitFault(report, options.subrange);
    }
    switch (report.fault) {
        case FitFault::None:
            return {0, Describe(options, points, report), {}};
        case FitFault::NotFinite:
        case FitFault::Resistance:
        case FitFault::Uncertainty:
        case FitFault::OutsideRange:
            return {2, {}, "fit: " + LineName(points.lineNumbers[report.point]) + ": " + problem};
        default:
            return {2, {}, "fit: " + problem};
    }
}
