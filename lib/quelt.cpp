// The C interface over the core: it checks what callers pass, turns the
// C structs and codes into the core's types and back, and keeps every C++
// exception inside. Every conversion is the core's own.
#include "quelt/quelt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/adc_code.h"
#include "core/conversion.h"
#include "core/fit.h"
#include "core/its90.h"
#include "core/number_text.h"
#include "core/reading.h"
#include "core/sensor.h"
#include "core/uncertainty.h"

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr int kMostDecimals = 9;
// Values whose status is decided before their conversion, so that the
// output may overwrite the input.
constexpr std::size_t kStatusBlockSize = 1024;

struct CircuitOfSensor {
    Sensor sensor;
    double leadOhms;
};

std::optional<CircuitOfSensor> CircuitOf(const quelt_sensor* given)
{
    if (given == nullptr || given->size != sizeof(quelt_sensor)) {
        return std::nullopt;
    }
    CircuitOfSensor circuit{Sensor{}, given->lead_ohms};
    circuit.sensor.nominalOhms = given->r0;
    switch (given->standard) {
        case QUELT_TABLE_1983:
            circuit.sensor.standard = SensorStandard::Table1983;
            break;
        case QUELT_IEC60751_2008:
            circuit.sensor.standard = SensorStandard::Curve;
            circuit.sensor.coefficients = kIec60751Of2008;
            break;
        case QUELT_COEFFICIENTS:
            circuit.sensor.standard = SensorStandard::Curve;
            circuit.sensor.coefficients = {given->a, given->b, given->c};
            break;
        default:
            return std::nullopt;
    }
    if (FindSensorFault(circuit.sensor) != SensorFault::None || !std::isfinite(circuit.leadOhms) ||
        !(circuit.leadOhms >= 0.0)) {
        return std::nullopt;
    }
    return circuit;
}

int StatusOf(double input, const std::optional<double>& result)
{
    if (result) {
        return QUELT_OK;
    }
    return std::isnan(input) ? QUELT_NOT_A_NUMBER : QUELT_OUTSIDE;
}

// A standard platinum resistance thermometer as quelt_its90 describes it.
struct Thermometer {
    Its90Calibration calibration;
    bool kelvin;
};

// The thermometer, or nothing with why it cannot convert in reason (when
// not null).
std::optional<Thermometer> ThermometerOf(const quelt_its90* given, std::string* reason = nullptr)
{
    auto refuse = [reason](auto describe) -> std::optional<Thermometer> {
        if (reason != nullptr) {
            *reason = describe();
        }
        return std::nullopt;
    };
    if (given == nullptr) {
        return refuse([] { return std::string("the thermometer is a null pointer"); });
    }
    if (given->size != sizeof(quelt_its90)) {
        return refuse([] { return std::string("its size is not that of this library's quelt_its90"); });
    }
    if (given->unit != QUELT_CELSIUS && given->unit != QUELT_KELVIN) {
        return refuse([] { return std::string("its unit is neither QUELT_CELSIUS nor QUELT_KELVIN"); });
    }
    const int subrange = given->subrange;
    const Its90Subrange* limits = FindIts90Subrange(subrange);
    if (limits == nullptr) {
        return refuse([subrange] { return DescribeIts90Fault(Its90Fault::Subrange, subrange, {}); });
    }
    const std::size_t count = limits->coefficientNames.size();
    for (std::size_t i = count; i < QUELT_ITS90_MOST_COEFFICIENTS; ++i) {
        if (given->coefficients[i] != 0.0) {
            return refuse([subrange, count] {
                return "ITS-90 sub-range " + std::to_string(subrange) + " has " + std::to_string(count) +
                       " coefficients: those from coefficients[" + std::to_string(count) + "] on must be 0";
            });
        }
    }
    const Its90CalibrationResult made =
        Its90Calibration::MakeInOrder(subrange, given->rtpw, std::span<const double>(given->coefficients, count));
    if (!made.calibration) {
        return refuse([&] {
            const bool aboutOne = made.coefficientIndex < count;
            return DescribeIts90Fault(made.fault, subrange,
                                      aboutOne ? limits->coefficientNames[made.coefficientIndex] : std::string_view());
        });
    }
    return Thermometer{*made.calibration, given->unit == QUELT_KELVIN};
}

// One value converted by what given describes, checked first.
template <typename Given, typename Convert>
int ConvertValue(const Given* given, double input, double* output, Convert convert)
{
    const auto converter = [given] {
        if constexpr (std::is_same_v<Given, quelt_sensor>) {
            return CircuitOf(given);
        } else {
            return ThermometerOf(given);
        }
    }();
    if (output == nullptr) {
        return converter ? QUELT_BAD_ARGUMENT : QUELT_BAD_SENSOR;
    }
    *output = kNotANumber;
    if (!converter) {
        return QUELT_BAD_SENSOR;
    }
    std::optional<double> result = convert(*converter, input);
    if (result && !std::isfinite(*result)) {
        result.reset();
    }
    *output = result.value_or(kNotANumber);
    return StatusOf(input, result);
}

// count values converted by convert(input, output, count), which returns
// how many failed, with the status of each when status is not null; every
// value fails with failure when converts is false or an array is null.
template <typename Convert>
std::size_t ConvertValues(bool converts, const double* input, double* output, std::size_t count, std::int8_t* status,
                          Convert convert)
{
    if (count == 0) {
        return 0;
    }
    if (input == nullptr || output == nullptr) {
        if (status != nullptr) {
            std::memset(status, QUELT_BAD_ARGUMENT, count);
        }
        return count;
    }
    if (!converts) {
        std::fill(output, output + count, kNotANumber);
        if (status != nullptr) {
            std::memset(status, QUELT_BAD_SENSOR, count);
        }
        return count;
    }
    if (status == nullptr) {
        return convert(input, output, count);
    }
    // NaN is known from the input, which the output may overwrite; any
    // other failure is a value outside the range.
    std::size_t failures = 0;
    for (std::size_t start = 0; start < count; start += kStatusBlockSize) {
        const std::size_t size = std::min(kStatusBlockSize, count - start);
        for (std::size_t i = start; i < start + size; ++i) {
            status[i] = std::isnan(input[i]) ? QUELT_NOT_A_NUMBER : QUELT_OK;
        }
        failures += convert(input + start, output + start, size);
        for (std::size_t i = start; i < start + size; ++i) {
            if (status[i] == QUELT_OK && std::isnan(output[i])) {
                status[i] = QUELT_OUTSIDE;
            }
        }
    }
    return failures;
}

using ConvertMany = std::size_t (*)(const Sensor&, double, const double*, double*, std::size_t);

std::size_t ConvertReadings(const quelt_sensor* sensor, const double* input, double* output, std::size_t count,
                            std::int8_t* status, ConvertMany convert)
{
    const std::optional<CircuitOfSensor> circuit = CircuitOf(sensor);
    return ConvertValues(circuit.has_value(), input, output, count, status,
                         [&](const double* in, double* out, std::size_t size) {
                             return convert(circuit->sensor, circuit->leadOhms, in, out, size);
                         });
}

std::size_t CountNotANumber(const double* values, std::size_t count)
{
    return static_cast<std::size_t>(std::count_if(values, values + count, [](double v) { return std::isnan(v); }));
}

std::optional<double> Its90TemperatureIn(const Thermometer& thermometer, double ohms)
{
    const std::optional<double> kelvin = Its90Temperature(thermometer.calibration, ohms);
    if (!kelvin || thermometer.kelvin) {
        return kelvin;
    }
    return Its90CelsiusOfKelvin(thermometer.calibration, *kelvin);
}

std::optional<double> Its90ResistanceIn(const Thermometer& thermometer, double t90)
{
    return thermometer.kelvin ? Its90Resistance(thermometer.calibration, t90)
                              : Its90ResistanceAtCelsius(thermometer.calibration, t90);
}

// T90 in kelvin at t90 in the thermometer's unit.
std::optional<double> KelvinOf(const Thermometer& thermometer, double t90)
{
    if (thermometer.kelvin) {
        const Its90Subrange& limits = *FindIts90Subrange(thermometer.calibration.Subrange());
        return t90 >= limits.lowestKelvin && t90 <= limits.highestKelvin ? std::optional<double>(t90) : std::nullopt;
    }
    return Its90KelvinAtCelsius(thermometer.calibration, t90);
}

// An uncertainty carried through a slope: through uncertain(converter,
// value), NaN outside.
template <typename Given, typename Uncertain>
int Uncertainty(const Given* given, double value, double uncertainty, double coverage, double* result,
                Uncertain uncertain)
{
    if (result != nullptr && FindUncertaintyFault(uncertainty, coverage) != UncertaintyFault::None) {
        *result = kNotANumber;
        return QUELT_BAD_ARGUMENT;
    }
    return ConvertValue(given, value, result, uncertain);
}

void WriteMessage(std::string_view text, char* message, std::size_t size)
{
    if (message == nullptr || size == 0) {
        return;
    }
    const std::size_t written = std::min(text.size(), size - 1);
    std::copy_n(text.data(), written, message);
    message[written] = '\0';
}

}  // namespace

extern "C" {

int quelt_sensor_init(quelt_sensor* sensor, int32_t standard)
{
    if (sensor == nullptr) {
        return QUELT_BAD_SENSOR;
    }
    *sensor = quelt_sensor{};
    sensor->size = sizeof(quelt_sensor);
    sensor->standard = standard;
    sensor->r0 = 100.0;
    const CurveCoefficients coefficients = standard == QUELT_TABLE_1983 ? kIec751Of1983 : kIec60751Of2008;
    sensor->a = coefficients.a;
    sensor->b = coefficients.b;
    sensor->c = coefficients.c;
    return CircuitOf(sensor) ? QUELT_OK : QUELT_BAD_SENSOR;
}

int quelt_temperature(const quelt_sensor* sensor, double ohms, double* celsius)
{
    return ConvertValue(sensor, ohms, celsius, [](const CircuitOfSensor& circuit, double value) {
        return ReadingToTemperature(circuit.sensor, circuit.leadOhms, value);
    });
}

int quelt_resistance(const quelt_sensor* sensor, double celsius, double* ohms)
{
    return ConvertValue(sensor, celsius, ohms, [](const CircuitOfSensor& circuit, double value) {
        return TemperatureToReading(circuit.sensor, circuit.leadOhms, value);
    });
}

size_t quelt_temperatures(const quelt_sensor* sensor, const double* ohms, double* celsius, size_t count, int8_t* status)
{
    return ConvertReadings(sensor, ohms, celsius, count, status, ReadingsToTemperatures);
}

size_t quelt_resistances(const quelt_sensor* sensor, const double* celsius, double* ohms, size_t count, int8_t* status)
{
    return ConvertReadings(sensor, celsius, ohms, count, status, TemperaturesToReadings);
}

int quelt_tolerance(int32_t tolerance_class, int32_t element, double celsius, double* band)
{
    constexpr ToleranceClass kClasses[] = {ToleranceClass::AA, ToleranceClass::A, ToleranceClass::B, ToleranceClass::C};
    const bool knownClass = tolerance_class >= QUELT_CLASS_AA && tolerance_class <= QUELT_CLASS_C;
    const bool knownElement = element == QUELT_WIRE_WOUND || element == QUELT_FILM;
    if (band == nullptr || !knownClass || !knownElement) {
        return QUELT_BAD_ARGUMENT;
    }
    const std::optional<double> result =
        ToleranceAt(kClasses[tolerance_class - QUELT_CLASS_AA],
                    element == QUELT_WIRE_WOUND ? SensorElement::WireWound : SensorElement::Film, celsius);
    *band = result.value_or(kNotANumber);
    return StatusOf(celsius, result);
}

size_t quelt_format(double value, int32_t decimals, char* buffer, size_t size)
{
    std::string text;
    if (decimals >= 0 && decimals <= kMostDecimals && std::isfinite(value)) {
        try {
            AppendFixedDecimals(value, decimals, text);
        } catch (...) {
            // Only memory can run out here: no text.
            text.clear();
        }
    }
    WriteMessage(text, buffer, size);
    return text.size();
}

int quelt_parse(const char* text, size_t length, double* value)
{
    if (value == nullptr || (text == nullptr && length > 0)) {
        return QUELT_BAD_ARGUMENT;
    }
    *value = kNotANumber;
    std::optional<double> number;
    try {
        number = ParseNumber(std::string_view(text == nullptr ? "" : text, length));
    } catch (...) {
        // Only memory can run out here: no number.
    }
    if (!number) {
        return QUELT_NOT_A_NUMBER;
    }
    *value = *number;
    return QUELT_OK;
}

int quelt_temperature_uncertainty(const quelt_sensor* sensor, double celsius, double u_ohms, double coverage,
                                  double* u_celsius)
{
    return Uncertainty(sensor, celsius, u_ohms, coverage, u_celsius,
                       [=](const CircuitOfSensor& circuit, double t) -> std::optional<double> {
                           return TemperatureUncertainty(circuit.sensor, t, u_ohms, coverage);
                       });
}

int quelt_resistance_uncertainty(const quelt_sensor* sensor, double celsius, double u_celsius, double coverage,
                                 double* u_ohms)
{
    return Uncertainty(sensor, celsius, u_celsius, coverage, u_ohms,
                       [=](const CircuitOfSensor& circuit, double t) -> std::optional<double> {
                           return ResistanceUncertainty(circuit.sensor, t, u_celsius, coverage);
                       });
}

int quelt_adc_ohms(double code, int32_t bits, double reference_ohms, double* ohms)
{
    if (ohms == nullptr) {
        return QUELT_BAD_ARGUMENT;
    }
    *ohms = kNotANumber;
    if (FindAdcFault(bits, reference_ohms) != AdcFault::None) {
        return QUELT_BAD_ARGUMENT;
    }
    const std::optional<double> result = AdcCodeOhms(code, bits, reference_ohms);
    *ohms = result.value_or(kNotANumber);
    return StatusOf(code, result);
}

double quelt_its90_reference(double t90_kelvin)
{
    return Its90ReferenceRatio(t90_kelvin);
}

int quelt_its90_init(quelt_its90* thermometer, int32_t subrange, double rtpw)
{
    if (thermometer == nullptr) {
        return QUELT_BAD_ARGUMENT;
    }
    *thermometer = quelt_its90{};
    thermometer->size = sizeof(quelt_its90);
    thermometer->subrange = subrange;
    thermometer->rtpw = rtpw;
    thermometer->unit = QUELT_CELSIUS;
    return ThermometerOf(thermometer) ? QUELT_OK : QUELT_BAD_SENSOR;
}

int quelt_its90_set(quelt_its90* thermometer, const char* name, double value)
{
    if (thermometer == nullptr || name == nullptr) {
        return QUELT_BAD_ARGUMENT;
    }
    const std::optional<std::size_t> index = Its90CoefficientIndex(thermometer->subrange, name);
    if (!index) {
        return QUELT_BAD_ARGUMENT;
    }
    thermometer->coefficients[*index] = value;
    return QUELT_OK;
}

const char* quelt_its90_coefficient_name(int32_t subrange, size_t index)
{
    const Its90Subrange* limits = FindIts90Subrange(subrange);
    if (limits == nullptr || index >= limits->coefficientNames.size()) {
        return nullptr;
    }
    // The names are zero-terminated literals.
    return limits->coefficientNames[index].data();
}

int quelt_its90_check(const quelt_its90* thermometer, char* message, size_t size)
{
    WriteMessage({}, message, size);
    if (thermometer == nullptr) {
        return QUELT_BAD_ARGUMENT;
    }
    std::string reason;
    try {
        if (ThermometerOf(thermometer, &reason)) {
            return QUELT_OK;
        }
    } catch (...) {
        // Only memory can run out here, for the text.
        reason.clear();
    }
    WriteMessage(reason, message, size);
    return QUELT_BAD_SENSOR;
}

int quelt_its90_temperature(const quelt_its90* thermometer, double ohms, double* t90)
{
    return ConvertValue(thermometer, ohms, t90, Its90TemperatureIn);
}

int quelt_its90_resistance(const quelt_its90* thermometer, double t90, double* ohms)
{
    return ConvertValue(thermometer, t90, ohms, Its90ResistanceIn);
}

size_t quelt_its90_temperatures(const quelt_its90* thermometer, const double* ohms, double* t90, size_t count,
                                int8_t* status)
{
    const std::optional<Thermometer> converter = ThermometerOf(thermometer);
    return ConvertValues(
        converter.has_value(), ohms, t90, count, status, [&](const double* in, double* out, std::size_t size) {
            Its90Temperatures(converter->calibration, std::span(in, size), std::span(out, size));
            if (!converter->kelvin) {
                std::transform(out, out + size, out,
                               [&](double kelvin) { return Its90CelsiusOfKelvin(converter->calibration, kelvin); });
            }
            return CountNotANumber(out, size);
        });
}

size_t quelt_its90_resistances(const quelt_its90* thermometer, const double* t90, double* ohms, size_t count,
                               int8_t* status)
{
    const std::optional<Thermometer> converter = ThermometerOf(thermometer);
    return ConvertValues(converter.has_value(), t90, ohms, count, status,
                         [&](const double* in, double* out, std::size_t size) {
                             for (std::size_t i = 0; i < size; ++i) {
                                 const std::optional<double> result = Its90ResistanceIn(*converter, in[i]);
                                 out[i] = result && std::isfinite(*result) ? *result : kNotANumber;
                             }
                             return CountNotANumber(out, size);
                         });
}

int quelt_its90_temperature_uncertainty(const quelt_its90* thermometer, double t90, double u_ohms, double coverage,
                                        double* u_t90)
{
    return Uncertainty(thermometer, t90, u_ohms, coverage, u_t90,
                       [=](const Thermometer& converter, double value) -> std::optional<double> {
                           const std::optional<double> kelvin = KelvinOf(converter, value);
                           if (!kelvin) {
                               return std::nullopt;
                           }
                           return TemperatureUncertainty(converter.calibration, *kelvin, u_ohms, coverage);
                       });
}

int quelt_its90_resistance_uncertainty(const quelt_its90* thermometer, double t90, double u_t90, double coverage,
                                       double* u_ohms)
{
    return Uncertainty(thermometer, t90, u_t90, coverage, u_ohms,
                       [=](const Thermometer& converter, double value) -> std::optional<double> {
                           const std::optional<double> kelvin = KelvinOf(converter, value);
                           if (!kelvin) {
                               return std::nullopt;
                           }
                           return ResistanceUncertainty(converter.calibration, *kelvin, u_t90, coverage);
                       });
}

int quelt_fit(int32_t model, int32_t subrange, double rtpw, const double* celsius, const double* ohms,
              const double* u_ohms, size_t count, double* residual_celsius, double* residual_ohms,
              quelt_fit_result* result)
{
    for (double* residuals : {residual_celsius, residual_ohms}) {
        if (residuals != nullptr) {
            std::fill(residuals, residuals + count, kNotANumber);
        }
    }
    if (result == nullptr || result->size != sizeof(quelt_fit_result)) {
        return QUELT_BAD_ARGUMENT;
    }
    *result = quelt_fit_result{};
    result->size = sizeof(quelt_fit_result);
    std::fill(std::begin(result->coefficients), std::end(result->coefficients), kNotANumber);
    std::fill(std::begin(result->uncertainties), std::end(result->uncertainties), kNotANumber);
    std::fill(std::begin(result->covariance), std::end(result->covariance), kNotANumber);
    result->residual_sd_ohms = kNotANumber;
    result->residual_sd_celsius = kNotANumber;
    result->point = -1;
    const bool knownModel = model == QUELT_FIT_CALLENDAR_VAN_DUSEN || model == QUELT_FIT_ITS90;
    if (!knownModel || (count > 0 && (celsius == nullptr || ohms == nullptr))) {
        WriteMessage(knownModel ? "celsius or ohms is a null pointer" : "unknown model", result->message,
                     sizeof result->message);
        return QUELT_BAD_ARGUMENT;
    }
    try {
        const std::span<const double> temperatures(celsius, count);
        const std::span<const double> resistances(ohms, count);
        const std::span<const double> uncertainties(u_ohms, u_ohms == nullptr ? 0 : count);
        FitReport report;
        std::string problem;
        if (model == QUELT_FIT_CALLENDAR_VAN_DUSEN) {
            report = FitCallendarVanDusen(temperatures, resistances, uncertainties).report;
            problem = DescribeCurveFitFault(report);
        } else {
            report = FitIts90Deviation(subrange, rtpw, temperatures, resistances, uncertainties).report;
            problem = DescribeIts90FitFault(report, subrange);
        }
        if (report.fault != FitFault::None) {
            const bool aboutAPoint = report.fault == FitFault::NotFinite || report.fault == FitFault::Resistance ||
                                     report.fault == FitFault::Uncertainty || report.fault == FitFault::OutsideRange;
            if (aboutAPoint) {
                result->point = static_cast<std::int64_t>(report.point);
            }
            WriteMessage(problem, result->message, sizeof result->message);
            return QUELT_FIT_FAILED;
        }
        const std::size_t fitted = report.coefficients.size();
        result->coefficient_count = static_cast<int32_t>(fitted);
        for (std::size_t i = 0; i < fitted; ++i) {
            result->coefficients[i] = report.coefficients[i];
            result->uncertainties[i] = report.standardUncertainties[i];
            for (std::size_t j = 0; j < fitted; ++j) {
                result->covariance[i * QUELT_ITS90_MOST_COEFFICIENTS + j] = report.covariance[i * fitted + j];
            }
        }
        if (model == QUELT_FIT_CALLENDAR_VAN_DUSEN && fitted == 3) {
            result->coefficients[3] = 0.0;
        }
        result->residual_sd_ohms = report.residualStandardDeviationOhms;
        result->residual_sd_celsius = report.residualStandardDeviationCelsius;
        result->degrees_of_freedom = report.degreesOfFreedom;
        if (residual_celsius != nullptr) {
            std::copy(report.residualCelsius.begin(), report.residualCelsius.end(), residual_celsius);
        }
        if (residual_ohms != nullptr) {
            std::copy(report.residualOhms.begin(), report.residualOhms.end(), residual_ohms);
        }
        return QUELT_OK;
    } catch (...) {
        WriteMessage("not enough memory for the fit", result->message, sizeof result->message);
        return QUELT_FIT_FAILED;
    }
}

const char* quelt_version(void)
{
    return QUELT_VERSION;
}

}  // extern "C"
