// The Python module quelt on libquelt's C interface: scalars and numpy
// arrays of any shape, converted without the GIL, NaN or an exception
// where a value fails. Nothing here converts: every value goes through
// quelt.h.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quelt/quelt.h"

namespace py = pybind11;

namespace {

// Marks a failed value. Convert and Tolerance also start a scalar's result with it, so a call that
// writes nothing still reads as a failure.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// A conversion through the C interface: of many values (returning how
// many failed, NaN for each) and of one (returning its status).
struct Direction {
    // Its last argument is a count, and its return value decides in Convert whether RaiseFailure
    // runs. It is called with the GIL released, so a callable stored here must touch no Python
    // object.
    std::function<size_t(const double*, double*, size_t)> many;
    // Convert uses this for a plain number and ignores the status, testing the result for NaN
    // instead. RaiseFailure uses it the other way round: it wants the status and throws the result
    // away.
    std::function<int(double, double*)> one;
    // Printed after the offending value in an error, so it is the unit of what goes in, not of the
    // result.
    std::string inputUnit;
    // The end of an error sentence whose subject is the value, for example "value at index 3
    // (900.0 degrees Celsius) is outside the range ...". It has to begin with a verb.
    std::string outside;
};

// The conversions of a sensor or a thermometer, which they take by
// pointer.
template <typename Given>
Direction DirectionOf(const Given& given, size_t (*many)(const Given*, const double*, double*, size_t, int8_t*),
                      int (*one)(const Given*, double, double*), std::string inputUnit, std::string outside)
{
    // Both lambdas capture their own copy of given, so the Direction stays valid after the sensor
    // or thermometer it was made from is gone. The library's last parameter, an int8_t pointer, is
    // passed as null because Convert works from the count and the NaNs alone.
    return {[given, many](const double* input, double* output, size_t count) {
                return many(&given, input, output, count, nullptr);
            },
            [given, one](double input, double* output) { return one(&given, input, output); }, std::move(inputUnit),
            std::move(outside)};
}

// The range here is worded without numbers because the limits in ohms move with r0, the
// coefficients and the lead resistance.
Direction ToTemperatureOf(const quelt_sensor& sensor)
{
    return DirectionOf(sensor, quelt_temperatures, quelt_temperature, "ohms",
                       "is outside the sensor's range of resistances");
}

Direction ToResistanceOf(const quelt_sensor& sensor)
{
    return DirectionOf(sensor, quelt_resistances, quelt_resistance, "degrees Celsius",
                       "is outside the range -200 to 850 degrees Celsius");
}

// The bare class name, without its module, for the "not ..." end of the type errors.
std::string TypeName(py::handle value)
{
    return py::str(py::type::handle_of(value).attr("__name__"));
}

// A name from a module, looked up once and kept for the process's life.
py::handle Imported(const char* module, const char* name)
{
    // release() gives up the reference without decrementing it, so the object is never freed.
    // Callers keep the handle in a function-local static, which has no destructor and so runs no
    // Python code when the process ends after the interpreter has.
    return py::object(py::module_::import(module).attr(name)).release();
}

// Decides between the scalar path and the array path. Python's bool is a subclass of int and would
// pass as Real, so it is excluded by hand, and numpy's bool likewise. numpy's own float and
// integer scalars count as Real, as does a Fraction, while a Decimal does not.
bool IsRealNumber(py::handle value)
{
    static const py::handle real = Imported("numbers", "Real");
    static const py::handle numpyBool = Imported("numpy", "bool_");
    return !PyBool_Check(value.ptr()) && py::isinstance(value, real) && !py::isinstance(value, numpyBool);
}

// The name and what parameters are used just for the error text. NaN and infinities pass, since
// they are real numbers by type; refusing them is left to the library's checks.
double NumberArgument(py::handle value, const char* name, const char* what)
{
    if (!IsRealNumber(value)) {
        throw py::type_error(std::string(name) + " must be " + what + ", not " + TypeName(value));
    }
    // Goes through Python's own float(), so any Real with __float__ works. An int too large for a
    // double, such as 10**400, raises OverflowError here.
    return py::cast<double>(py::float_(py::reinterpret_borrow<py::object>(value)));
}

// The sensor that the keywords describe, checked through the library: a
// keyword whose value the library refuses is named.
quelt_sensor SensorOf(py::handle standard, py::handle r0, py::handle coefficients, py::handle lead)
{
    // The type is tested before the cast so that a number given as standard=2008 gets this
    // message, not a cast error.
    if (!py::isinstance<py::str>(standard)) {
        throw py::type_error("standard must be a text, \"1983\" or \"2008\", not " + TypeName(standard));
    }
    const std::string name = py::cast<std::string>(standard);
    if (name != "1983" && name != "2008") {
        throw py::value_error("standard must be \"1983\" or \"2008\", not \"" + name + "\"");
    }
    // The struct is uninitialised until quelt_sensor_init has run, so no field may be set before
    // that call.
    quelt_sensor sensor;
    quelt_sensor_init(&sensor, name == "2008" ? QUELT_IEC60751_2008 : QUELT_TABLE_1983);
    double probe = 0.0;
    // Converts 100 ohms merely to have the library examine the sensor. Only QUELT_BAD_SENSOR
    // counts as a refusal: with r0 = 1000 the curve starts near 185 ohms, so 100 ohms is out of
    // range, yet the sensor is good.
    auto refused = [&sensor, &probe] { return quelt_temperature(&sensor, 100.0, &probe) == QUELT_BAD_SENSOR; };

    // The fields are set and probed one at a time, r0, then lead, then the coefficients. A refusal
    // can thus be blamed on the field set last, because the earlier ones have already passed.
    // Setting them together would make the messages name the wrong keyword.
    sensor.r0 = NumberArgument(r0, "r0", "a resistance in ohms");
    if (refused()) {
        throw py::value_error("r0 must be a finite resistance of at least 1e-300 ohms, not " +
                              std::string(py::repr(r0)));
    }
    sensor.lead_ohms = NumberArgument(lead, "lead", "a resistance in ohms");
    if (refused()) {
        throw py::value_error("lead must be a finite resistance of 0 ohms or more, not " + std::string(py::repr(lead)));
    }
    // Comes last because the curve is judged together with the r0 and lead already accepted.
    if (!coefficients.is_none()) {
        // "1983" is the default, so an explicit "1983" cannot be told from an omitted keyword and
        // gives way to the coefficients. "2008" can only have been asked for, which makes it a
        // contradiction.
        if (name == "2008") {
            throw py::value_error("coefficients give the curve itself: give no standard=\"2008\" with them");
        }
        // A str is a sequence too, and "abc" even has length 3, so it is ruled out first. The
        // length is asked for last, once the value is known to be a sequence, because len() of a
        // plain number would raise an error of its own.
        if (py::isinstance<py::str>(coefficients) || !py::isinstance<py::sequence>(coefficients) ||
            py::len(coefficients) != 3) {
            throw py::type_error("coefficients must be three numbers (a, b, c), not " + TypeName(coefficients));
        }
        const py::sequence abc = py::reinterpret_borrow<py::sequence>(coefficients);
        // Replaces the standard chosen by quelt_sensor_init. It has to be set before the probe
        // below, which would otherwise not test a, b and c as the curve.
        sensor.standard = QUELT_COEFFICIENTS;
        sensor.a = NumberArgument(abc[0], "coefficients: a", "a number");
        sensor.b = NumberArgument(abc[1], "coefficients: b", "a number");
        sensor.c = NumberArgument(abc[2], "coefficients: c", "a number");
        if (refused()) {
            throw py::value_error(
                "coefficients " + std::string(py::repr(coefficients)) +
                " give a curve that does not rise throughout -200 to 850 degrees Celsius or is not positive at "
                "-200 degrees Celsius");
        }
    }
    return sensor;
}

// Checked before any value is converted, so a misspelt mode is reported even when no value would
// fail.
bool RaisesErrors(py::handle errors)
{
    if (!py::isinstance<py::str>(errors)) {
        throw py::type_error("errors must be \"nan\" or \"raise\", not " + TypeName(errors));
    }
    const std::string mode = py::cast<std::string>(errors);
    if (mode != "nan" && mode != "raise") {
        throw py::value_error("errors must be \"nan\" or \"raise\", not \"" + mode + "\"");
    }
    return mode == "raise";
}

// The values as a numpy array of real numbers; a scalar gives a 0-d array.
py::array RealArray(py::handle values, const char* name)
{
    // Caught early for a plainer message: numpy would accept each of these and make an array of
    // objects or text, which the kind test below would then describe by its dtype.
    if (values.is_none() || py::isinstance<py::str>(values) || py::isinstance<py::bytes>(values)) {
        throw py::type_error(std::string(name) + " must be a number or an array of numbers, not " + TypeName(values));
    }
    py::array array;
    try {
        // asarray hands back an existing array itself, without a copy, so the caller's data may be
        // read directly later and must not be written to.
        static const py::handle asarray = Imported("numpy", "asarray");
        array = asarray(values);
    } catch (py::error_already_set& error) {
        // Whatever numpy raised, for example a ValueError for a ragged list, becomes a TypeError
        // that names the argument and keeps numpy's text.
        throw py::type_error(std::string(name) + " must be a number or an array of numbers: " + error.what());
    }
    const char kind = array.dtype().kind();
    // Floats, signed and unsigned integers of any width pass. Booleans, complex numbers, objects,
    // dates and text have other kinds and are refused, which is also what lets ResultArray cast
    // without checking.
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        throw py::type_error(std::string(name) + " must hold real numbers, not " + std::string(py::str(array.dtype())));
    }
    return array;
}

// A float64 array of the array's shape, C-ordered, and where to read the
// values from: the array itself when it is one already, otherwise the
// result, into which numpy copies them (with the cast) first, so that no
// other array is made.
py::array_t<double> ResultArray(const py::array& array, const double*& input)
{
    // A 0-d array gives an empty shape, and numpy makes a one-element array of that, so scalars
    // need no separate case here.
    std::vector<py::ssize_t> shape(array.shape(), array.shape() + array.ndim());
    py::array_t<double> result(shape);
    // The dtype is compared by identity, so a float64 in the other byte order does not count as
    // plain. A strided view such as a[::2] fails the C-order test. Both take the copying branch.
    const bool plain =
        array.dtype().is(py::dtype::of<double>()) && (array.flags() & py::array::c_style) == py::array::c_style;
    if (plain) {
        // This pointer borrows the array's memory, so the caller has to keep the array alive as
        // long as it reads through input.
        input = static_cast<const double*>(array.data());
    } else {
        static const py::handle copyto = Imported("numpy", "copyto");
        // An int64 above 2**53 is rounded by this cast: 9007199254740993 is read as
        // 9007199254740992.
        copyto(result, array, py::arg("casting") = "unsafe");
        // Input and output are now the same buffer, and the conversion overwrites its own input
        // value by value. After it, the original values can be had only from the source array.
        input = result.data();
    }
    return result;
}

// Turns a 0-d result back into a Python float, so that a 0-d array answers as a plain number does.
// ndim is the input's number of dimensions, which the result shares.
py::object Finish(py::array_t<double> result, std::size_t ndim)
{
    if (ndim == 0) {
        return py::float_(*result.data());
    }
    return result;
}

// Builds the error for the first value that failed. The output must still hold the NaNs that the
// conversion wrote, and at least one must be there, since the position found is used as an index.
[[noreturn]] void RaiseFailure(const py::array& array, const double* output, std::size_t count,
                               const Direction& direction)
{
    std::size_t first = 0;
    while (first < count && !std::isnan(output[first])) {
        ++first;
    }
    // Reads the value from the source array because the output, and in the copying case the input
    // buffer too, has been overwritten. reshape(-1) flattens in C order, the order of the output,
    // so the same flat index fits both.
    const py::object flat = array.attr("reshape")(-1);
    const double value = py::cast<double>(py::float_(flat[py::int_(first)]));
    double ignored = 0.0;
    // Converts the value once more for its status, because the NaN in the output does not tell a
    // NaN input from a number out of range.
    const bool notANumber = direction.one(value, &ignored) == QUELT_NOT_A_NUMBER;
    std::string where = "value";
    if (array.ndim() == 1) {
        where += " at index " + std::to_string(first);
    } else if (array.ndim() > 1) {
        // Turns the flat index into one per dimension: index 5 in shape (2, 3) becomes (1, 2).
        const py::tuple position = py::module_::import("numpy").attr("unravel_index")(first, array.attr("shape"));
        // The coordinates are made plain Python ints, since numpy 2 would print its own as
        // np.int64(1) within a tuple.
        py::list index;
        for (const py::handle coordinate : position) {
            index.append(py::int_(py::reinterpret_borrow<py::object>(coordinate)));
        }
        where += " at index " + std::string(py::str(py::tuple(index)));
    }
    // repr gives the shortest digits that read back as the same double, so the message identifies
    // the value exactly.
    throw py::value_error(where + " (" + std::string(py::repr(py::float_(value))) + " " + direction.inputUnit + ") " +
                          (notANumber ? "is not a number" : direction.outside));
}

// The values converted, as a float for a plain number, else as an array of
// their shape; NaN where one fails, or with raise the error naming the
// first.
py::object Convert(py::handle values, bool raise, const Direction& direction, const char* name)
{
    if (IsRealNumber(values) && !py::isinstance<py::array>(values)) {
        // A plain number: no array at all.
        const double value = NumberArgument(values, name, "a number");
        // The status of the call below is dropped, so this NaN is what marks a failure if the
        // library leaves the result alone.
        double result = kNotANumber;
        direction.one(value, &result);
        if (raise && std::isnan(result)) {
            // Wraps the number in a 0-d array so that RaiseFailure serves both paths; with no
            // dimensions the message names no index.
            RaiseFailure(py::array_t<double>(std::vector<py::ssize_t>{}, &value), &result, 1, direction);
        }
        return py::float_(result);
    }
    // This local keeps alive the memory that input may point into. It has to outlive the
    // conversion, and RaiseFailure reads from it afterwards.
    const py::array array = RealArray(values, name);
    const double* input = nullptr;
    py::array_t<double> result = ResultArray(array, input);
    double* const output = result.mutable_data();
    const auto count = static_cast<std::size_t>(result.size());
    std::size_t failures = 0;
    {
        // Other Python threads run while the library converts, so this block handles raw pointers
        // only. The inner scope ends before anything raises or builds a Python object, as both
        // need the GIL back.
        py::gil_scoped_release unlocked;
        failures = direction.many(input, output, count);
    }
    // Without raise the count is ignored and the NaNs are the caller's only sign. An empty array
    // has no failures and comes back empty.
    if (raise && failures > 0) {
        RaiseFailure(array, output, count, direction);
    }
    return Finish(std::move(result), static_cast<std::size_t>(array.ndim()));
}

// Maps the text to the library's code. The match is exact, so "a" or " A" is refused.
int32_t ToleranceClassOf(py::handle cls)
{
    if (!py::isinstance<py::str>(cls)) {
        throw py::type_error("cls must be a text, \"AA\", \"A\", \"B\" or \"C\", not " + TypeName(cls));
    }
    const std::string name = py::cast<std::string>(cls);
    const struct {
        const char* name;
        int32_t code;
    } classes[] = {{"AA", QUELT_CLASS_AA}, {"A", QUELT_CLASS_A}, {"B", QUELT_CLASS_B}, {"C", QUELT_CLASS_C}};
    for (const auto& known : classes) {
        if (name == known.name) {
            return known.code;
        }
    }
    throw py::value_error("cls must be \"AA\", \"A\", \"B\" or \"C\", not \"" + name + "\"");
}

int32_t ElementOf(py::handle element)
{
    if (!py::isinstance<py::str>(element)) {
        throw py::type_error("element must be a text, \"wire\" or \"film\", not " + TypeName(element));
    }
    const std::string name = py::cast<std::string>(element);
    if (name == "wire") {
        return QUELT_WIRE_WOUND;
    }
    if (name == "film") {
        return QUELT_FILM;
    }
    throw py::value_error("element must be \"wire\" or \"film\", not \"" + name + "\"");
}

// Follows the two paths of Convert but without a Direction: there is no errors keyword, so no
// failure is counted and the statuses are dropped. The class and the element are checked first, so
// a bad one is reported even for an empty array.
py::object Tolerance(py::handle celsius, py::handle cls, py::handle element)
{
    const int32_t toleranceClass = ToleranceClassOf(cls);
    const int32_t elementCode = ElementOf(element);
    if (IsRealNumber(celsius) && !py::isinstance<py::array>(celsius)) {
        double band = kNotANumber;
        quelt_tolerance(toleranceClass, elementCode, NumberArgument(celsius, "celsius", "a number"), &band);
        return py::float_(band);
    }
    const py::array array = RealArray(celsius, "celsius");
    const double* input = nullptr;
    py::array_t<double> result = ResultArray(array, input);
    double* const output = result.mutable_data();
    const auto count = static_cast<std::size_t>(result.size());
    {
        py::gil_scoped_release unlocked;
        for (std::size_t i = 0; i < count; ++i) {
            // The value is passed by copy, which is why this works when ResultArray has made input
            // and output the same buffer.
            quelt_tolerance(toleranceClass, elementCode, input[i], &output[i]);
        }
    }
    return Finish(std::move(result), static_cast<std::size_t>(array.ndim()));
}

// The thermometer of rtpw, subrange and deviation, checked through the
// library. Without subrange the coefficients' names give it; without
// either it is the reference function alone.
quelt_its90 ThermometerOf(py::handle rtpw, py::handle subrange, py::handle deviation, py::handle kelvin)
{
    // Only a real bool is accepted: kelvin=1 or a text is refused, not judged by its truth, as a
    // mistaken unit would change results without any error.
    if (!PyBool_Check(kelvin.ptr())) {
        throw py::type_error("kelvin must be True or False, not " + TypeName(kelvin));
    }
    // Held back until the sub-range is known, because a coefficient can only be set on a
    // thermometer that has one. The dict's order is kept, so the first name refused is the first
    // one given.
    std::vector<std::pair<std::string, double>> coefficients;
    if (!deviation.is_none()) {
        if (!py::isinstance<py::dict>(deviation)) {
            throw py::type_error("deviation must be a dict of coefficients by name, such as {\"a7\": -2.98e-4}, not " +
                                 TypeName(deviation));
        }
        for (const auto& [name, value] : py::reinterpret_borrow<py::dict>(deviation)) {
            if (!py::isinstance<py::str>(name)) {
                throw py::type_error("deviation's names must be texts, such as \"a7\", not " + TypeName(name));
            }
            const std::string text = py::cast<std::string>(name);
            // The label is a temporary string that lives until the end of this statement, long
            // enough for NumberArgument to copy it into an error such as deviation["a7"] must be a
            // number.
            coefficients.emplace_back(text, NumberArgument(value, ("deviation[\"" + text + "\"]").c_str(), "a number"));
        }
    }
    // Stays 0, the reference function alone, when both keywords are None and also when deviation
    // is an empty dict.
    int32_t number = 0;
    if (!subrange.is_none()) {
        // True would otherwise pass as sub-range 1. numpy integers are no subclass of Python's int
        // and are refused as well.
        if (PyBool_Check(subrange.ptr()) || !py::isinstance<py::int_>(subrange)) {
            throw py::type_error("subrange must be a whole number from 0 to 11, not " + TypeName(subrange));
        }
        const long given = py::cast<long>(subrange);
        if (given < 0 || given > 11) {
            throw py::value_error("subrange must be from 1 to 11, or 0 for the reference function alone, not " +
                                  std::to_string(given));
        }
        number = static_cast<int32_t>(given);
    } else if (!coefficients.empty()) {
        // The one sub-range that has every name.
        std::vector<int32_t> having;
        // Tries each sub-range and gathers those that accept all the names, without stopping at
        // the first, so that "none" and "several" can be told apart below. One name can fit
        // several sub-ranges while a fuller set fits one.
        for (int32_t candidate = 1; candidate <= 11; ++candidate) {
            // Naming a coefficient reads only the sub-range.
            quelt_its90 probe{};
            probe.subrange = candidate;
            bool all = true;
            for (const auto& coefficient : coefficients) {
                // Zero is a placeholder, as just the status matters here. After one refusal the &&
                // skips the remaining names of this candidate.
                all = all && quelt_its90_set(&probe, coefficient.first.c_str(), 0.0) == QUELT_OK;
            }
            if (all) {
                having.push_back(candidate);
            }
        }
        if (having.size() != 1) {
            throw py::value_error(
                std::string(having.empty() ? "no ITS-90 sub-range has" : "several ITS-90 sub-ranges have") +
                " every coefficient of deviation: give subrange");
        }
        number = having[0];
    }
    quelt_its90 thermometer;
    // Has to come before the unit and the coefficients, since the struct is uninitialised until
    // then. A resistance of a bad size is not caught here but by quelt_its90_check below.
    quelt_its90_init(&thermometer, number, NumberArgument(rtpw, "rtpw", "a resistance in ohms"));
    thermometer.unit = kelvin.ptr() == Py_True ? QUELT_KELVIN : QUELT_CELSIUS;
    for (const auto& [name, value] : coefficients) {
        // A name can fail here only when subrange was given, since an inferred one has already
        // accepted each name.
        if (quelt_its90_set(&thermometer, name.c_str(), value) != QUELT_OK) {
            std::string names;
            // Walks the names until the library returns null, giving for example "a7, b7, c7". An
            // empty list picks the "it has none" wording.
            for (size_t i = 0; const char* known = quelt_its90_coefficient_name(number, i); ++i) {
                names += (i == 0 ? "" : ", ") + std::string(known);
            }
            throw py::value_error("ITS-90 sub-range " + std::to_string(number) + " has no coefficient \"" + name +
                                  "\"" + (names.empty() ? ": it has none" : "; its coefficients are " + names));
        }
    }
    char problem[256];
    // Checked once everything is set, as the verdict concerns the resistance and the coefficients
    // together. The library writes the reason into the buffer, and it becomes the ValueError as it
    // stands.
    if (quelt_its90_check(&thermometer, problem, sizeof problem) != QUELT_OK) {
        throw py::value_error(problem);
    }
    return thermometer;
}

std::string Its90Outside(const quelt_its90& thermometer)
{
    if (thermometer.subrange == 0) {
        return "is outside the range of the ITS-90 reference function";
    }
    return "is outside ITS-90 sub-range " + std::to_string(thermometer.subrange);
}

// The unit of a temperature given to to_resistance. For to_temperature the input is in ohms and
// the thermometer's unit affects the result instead.
std::string TemperatureUnit(const quelt_its90& thermometer)
{
    return thermometer.unit == QUELT_KELVIN ? "kelvin" : "degrees Celsius";
}

py::object Its90Reference(py::handle t90, py::handle errors)
{
    // The library's reference function returns just a value, so these lambdas supply what a
    // Direction needs: a count of the NaNs, and a status worked out from input and output. A NaN
    // input gives QUELT_NOT_A_NUMBER; 2000 kelvin gives NaN from a number, hence QUELT_OUTSIDE.
    const Direction reference{
        [](const double* input, double* output, size_t count) {
            size_t failures = 0;
            for (size_t i = 0; i < count; ++i) {
                output[i] = quelt_its90_reference(input[i]);
                failures += std::isnan(output[i]) ? 1 : 0;
            }
            return failures;
        },
        [](double input, double* output) {
            *output = quelt_its90_reference(input);
            return std::isnan(input) ? QUELT_NOT_A_NUMBER : std::isnan(*output) ? QUELT_OUTSIDE : QUELT_OK;
        },
        "kelvin", "is outside 13.8033 to 1234.93 kelvin"};
    return Convert(t90, RaisesErrors(errors), reference, "t90");
}

// The points of a fit as one-dimensional float64 arrays of one length.
py::array_t<double> PointsOf(py::handle values, const char* name)
{
    const py::array array = RealArray(values, name);
    if (array.ndim() != 1) {
        throw py::value_error(std::string(name) + " must be one-dimensional, one value per point");
    }
    // Gives contiguous float64 memory, as quelt_fit takes bare pointers with no strides. Integers
    // and strided views are copied, while an array already in that form is used as it is.
    return py::array_t<double, py::array::c_style | py::array::forcecast>(array);
}

// Checks the keywords for the chosen model, brings the points to plain arrays of one length, runs
// quelt_fit without the GIL and unpacks its fixed-size result into a dict. Nothing is returned in
// part: a failed fit raises.
py::dict Fit(py::handle celsius, py::handle ohms, py::handle model, py::handle uOhms, py::handle subrange,
             py::handle rtpw)
{
    if (!py::isinstance<py::str>(model)) {
        throw py::type_error("model must be \"cvd\" or \"its90\", not " + TypeName(model));
    }
    const std::string kind = py::cast<std::string>(model);
    if (kind != "cvd" && kind != "its90") {
        throw py::value_error("model must be \"cvd\" or \"its90\", not \"" + kind + "\"");
    }
    const bool its90 = kind == "its90";
    int32_t number = 0;
    double triplePointOhms = 0.0;
    if (its90) {
        if (subrange.is_none() || rtpw.is_none()) {
            throw py::value_error("model=\"its90\" needs subrange and rtpw");
        }
        if (PyBool_Check(subrange.ptr()) || !py::isinstance<py::int_>(subrange)) {
            throw py::type_error("subrange must be a whole number from 1 to 11, not " + TypeName(subrange));
        }
        // Limits the number before it is narrowed to 32 bits. Without this, 4294967297 would wrap
        // round to sub-range 1; with it, the library receives 12, which is no sub-range. Values
        // from 1 to 11 are unchanged.
        number = static_cast<int32_t>(std::clamp<long>(py::cast<long>(subrange), -1, 12));
        triplePointOhms = NumberArgument(rtpw, "rtpw", "a resistance in ohms");
    } else if (!subrange.is_none() || !rtpw.is_none()) {
        throw py::value_error("subrange and rtpw go with model=\"its90\"");
    }
    const py::array_t<double> temperatures = PointsOf(celsius, "celsius");
    const py::array_t<double> resistances = PointsOf(ohms, "ohms");
    std::optional<py::array_t<double>> uncertainties;
    if (!uOhms.is_none()) {
        uncertainties = PointsOf(uOhms, "u_ohms");
    }
    const auto count = static_cast<size_t>(temperatures.size());
    // quelt_fit receives a single count for all its arrays, so a shorter one would be read past
    // its end.
    if (static_cast<size_t>(resistances.size()) != count ||
        (uncertainties && static_cast<size_t>(uncertainties->size()) != count)) {
        throw py::value_error("celsius, ohms and u_ohms must hold one value per point each");
    }
    // Allocated here because making an array needs the GIL. The library fills them directly, one
    // residual per point.
    py::array_t<double> residualCelsius(static_cast<py::ssize_t>(count));
    py::array_t<double> residualOhms(static_cast<py::ssize_t>(count));
    // Zeroed, so fields that the library does not write read as 0 and the message as an empty
    // text.
    quelt_fit_result result{};
    result.size = sizeof result;
    int status = QUELT_OK;
    {
        py::gil_scoped_release unlocked;
        // Without uncertainties a null pointer is passed. The arrays are locals of this function,
        // so the pointers hold throughout the call.
        status = quelt_fit(its90 ? QUELT_FIT_ITS90 : QUELT_FIT_CALLENDAR_VAN_DUSEN, number, triplePointOhms,
                           temperatures.data(), resistances.data(), uncertainties ? uncertainties->data() : nullptr,
                           count, residualCelsius.mutable_data(), residualOhms.mutable_data(), &result);
    }
    // Tested after the block above has closed, since raising needs the GIL.
    if (status != QUELT_OK) {
        throw py::value_error(result.message);
    }
    const auto fitted = static_cast<size_t>(result.coefficient_count);
    py::dict coefficients;
    py::dict standardUncertainties;
    // The Callendar-Van Dusen fit lists all four names whatever the count of fitted coefficients.
    // With a count of 3, for example, c still appears in both dicts while the covariance is 3 by
    // 3.
    for (size_t i = 0; i < (its90 ? fitted : 4); ++i) {
        // The order has to match that of result.coefficients and result.uncertainties, which are
        // read by position.
        const char* const curveNames[] = {"r0", "a", "b", "c"};
        const char* name = its90 ? quelt_its90_coefficient_name(number, i) : curveNames[i];
        coefficients[name] = result.coefficients[i];
        standardUncertainties[name] = result.uncertainties[i];
    }
    py::array_t<double> covariance({static_cast<py::ssize_t>(fitted), static_cast<py::ssize_t>(fitted)});
    for (size_t i = 0; i < fitted; ++i) {
        for (size_t j = 0; j < fitted; ++j) {
            // The library's matrix is flat, with rows QUELT_ITS90_MOST_COEFFICIENTS apart however
            // many are fitted and for both models. Entry (1, 2) is at that constant plus 2;
            // stepping by fitted would mix up the rows.
            covariance.mutable_at(i, j) = result.covariance[i * QUELT_ITS90_MOST_COEFFICIENTS + j];
        }
    }
    py::dict fit;
    fit["coefficients"] = coefficients;
    fit["uncertainties"] = standardUncertainties;
    fit["covariance"] = covariance;
    fit["residual_celsius"] = residualCelsius;
    fit["residual_ohms"] = residualOhms;
    fit["residual_sd_celsius"] = result.residual_sd_celsius;
    fit["residual_sd_ohms"] = result.residual_sd_ohms;
    fit["degrees_of_freedom"] = result.degrees_of_freedom;
    return fit;
}

// quelt_format returns the length of the whole text, without the terminator, even when the buffer
// is too short. Most values fit in 32 bytes, so a second call is rarely needed.
py::str FormatOne(double value, int32_t decimals)
{
    char buffer[32];
    const size_t length = quelt_format(value, decimals, buffer, sizeof buffer);
    // Strictly less, since the terminator needs a byte as well: 31 characters fit and 32 do not.
    if (length < sizeof buffer) {
        return py::str(buffer, length);
    }
    // 1e300 with 2 decimals takes 301 digits, a full stop and 2 more, 304 characters, so 305 bytes
    // are set aside and the terminator is cut off afterwards.
    std::string text(length + 1, '\0');
    quelt_format(value, decimals, text.data(), text.size());
    text.resize(length);
    return py::str(text);
}

// The texts of an array's values, nested as its dimensions are, from the
// flat values that start at position.
py::list FormatDimension(const double*& position, const py::ssize_t* shape, py::ssize_t dimensions, int32_t decimals)
{
    // The list starts with empty slots, and the loop fills each one. There must be at least one
    // dimension, so Format deals with 0-d arrays itself.
    py::list texts(static_cast<std::size_t>(shape[0]));
    for (py::ssize_t i = 0; i < shape[0]; ++i) {
        if (dimensions == 1) {
            texts[static_cast<std::size_t>(i)] = FormatOne(*position++, decimals);
        } else {
            // position is passed by reference, so each inner call carries on where the last one
            // stopped. With shape (2, 3) the first takes values 0 to 2 and the second 3 to 5,
            // which is right only for values in C order.
            texts[static_cast<std::size_t>(i)] = FormatDimension(position, shape + 1, dimensions - 1, decimals);
        }
    }
    return texts;
}

py::object Format(py::handle values, py::handle decimals)
{
    if (PyBool_Check(decimals.ptr()) || !py::isinstance<py::int_>(decimals)) {
        throw py::type_error("decimals must be a whole number from 0 to 9, not " + TypeName(decimals));
    }
    // The bool test above matters here too: decimals=True would otherwise be read as 1.
    const long count = py::cast<long>(decimals);
    if (count < 0 || count > 9) {
        throw py::value_error("decimals must be from 0 to 9, not " + std::to_string(count));
    }
    const auto digits = static_cast<int32_t>(count);
    if (IsRealNumber(values) && !py::isinstance<py::array>(values)) {
        return FormatOne(NumberArgument(values, "values", "a number"), digits);
    }
    const py::array array = RealArray(values, "values");
    if (array.ndim() == 0) {
        // item() gives the single element as a Python number, so a 0-d array yields a str and not
        // a list.
        return FormatOne(py::cast<double>(py::float_(array.attr("item")())), digits);
    }
    // Makes the values contiguous and C-ordered, as FormatDimension walks them with a bare
    // pointer.
    const py::array_t<double, py::array::c_style | py::array::forcecast> plain(array);
    const double* position = plain.data();
    // numpy builds the nesting when there are no values: shape (2, 0) gives [[], []] and shape (0,
    // 3) gives [].
    if (plain.size() == 0) {
        return py::module_::import("numpy").attr("empty")(array.attr("shape"), "U").attr("tolist")();
    }
    return FormatDimension(position, plain.shape(), plain.ndim(), digits);
}

// These raw strings reach Python's help() as they are, line breaks and indentation included.
constexpr const char* kModuleDoc = R"(Exact conversions of platinum resistance thermometers (Pt100, Pt500, Pt1000).

The conversions of quelt and quelt-convert: the IEC 751:1983 table interpolated
between whole degrees (standard="1983"), the IEC 60751:2008 curve
(standard="2008") or a certificate's own coefficients, for any R0, with a
two-wire circuit's lead resistance. A scalar gives a float; anything
array-like gives a float64 numpy array of the same shape. A value that does
not convert gives NaN, or with errors="raise" a ValueError.)";

// The limits named here appear again in the messages of SensorOf, so a change to one needs the
// other.
constexpr const char* kToTemperatureDoc = R"(Temperatures in degrees Celsius at readings of ohms.

ohms: a number or an array-like of real numbers, in ohms: what the instrument
    reads, leads included.
standard: "1983" (the table, as the quelt window converts) or "2008" (the
    IEC 60751:2008 curve).
r0: the resistance at 0 degrees Celsius in ohms (100 for a Pt100, 1000 for
    a Pt1000); finite, at least 1e-300. The table scales by r0 / 100.
coefficients: (a, b, c), a calibration certificate's Callendar-Van Dusen
    coefficients, instead of a standard's; the curve must rise throughout
    -200 to 850 degrees Celsius.
lead: a two-wire circuit's lead resistance in ohms, 0 or more: taken off
    each reading before it converts.
errors: "nan" gives NaN where a value does not convert (outside the sensor's
    range, NaN, infinities); "raise" raises ValueError naming the first such
    value and its index.

Returns a float for a scalar, else a float64 array of the input's shape.
Raises TypeError for values that are not real numbers (text, None, complex,
objects), ValueError for a keyword's bad value.)";

constexpr const char* kToResistanceDoc = R"(Readings in ohms at temperatures in degrees Celsius.

celsius: a number or an array-like of real numbers, from -200 to 850.
The keywords are those of to_temperature; lead is added to each resistance.
A temperature outside -200 to 850 degrees Celsius, NaN or an infinity gives
NaN, or with errors="raise" a ValueError.

Returns a float for a scalar, else a float64 array of the input's shape.)";

constexpr const char* kToleranceDoc = R"(The tolerance band of IEC 60751:2008, +/- in degrees Celsius, at celsius.

celsius: a number or an array-like of real numbers.
cls: "AA", "A", "B" or "C" (bands 0.1 + 0.0017|t|, 0.15 + 0.002|t|,
    0.3 + 0.005|t|, 0.6 + 0.01|t|).
element: "wire" (wire-wound) or "film": where the class holds, for example
    -100 to 450 degrees Celsius for class A wire-wound.

NaN outside the class's range and for NaN. Returns a float for a scalar,
else a float64 array of the input's shape.)";

// The bounds on decimals are enforced in Format, not by the library call.
constexpr const char* kFormatDoc = R"(The texts that quelt-convert prints for values.

values: a number or an array-like of real numbers.
decimals: digits after the full stop, 0 to 9: the exact value rounded to
    nearest, ties to even, "-" for negatives (also "-0.00"), a full stop
    whatever the locale.

NaN and infinities give the empty text, as quelt-convert leaves a failed
value's field empty. Returns a str for a scalar, else a list of str, nested
as the array's dimensions are.)";

constexpr const char* kFitDoc = R"(The fit of quelt.fit, as a dict of the fields of quelt.Fit.)";

constexpr const char* kIts90Doc = R"(ITS-90 for standard platinum resistance thermometers (SPRTs).

A thermometer's ratio W = R / R(273.16 K) is the scale's reference function
W_r(T90) plus the deviation function of the sub-range in which it was
calibrated, with its certificate's coefficients. Every conversion solves
the scale's own equations to the double's resolution, never through its
approximate inverse functions (up to 0.13 mK off).)";

// The two limits are repeated in the error text of Its90Reference.
constexpr const char* kReferenceDoc = R"(W_r(T90), the ITS-90 reference function, at t90 in kelvin.

t90: a number or an array-like of real numbers, from 13.8033 to 1234.93
    kelvin: the constants A0 to A12 below 273.16 K, C0 to C9 from it.
errors: "nan" gives NaN outside that range and for NaN; "raise" raises
    ValueError naming the first such value and its index.

Returns a float for a scalar, else a float64 array of the input's shape.)";

// How a missing subrange is inferred, and the bounds 0 to 11, are carried out in ThermometerOf.
constexpr const char* kIts90ToTemperatureDoc = R"(Temperatures T90 of an SPRT at resistances in ohms.

ohms: a number or an array-like of real numbers, in ohms.
rtpw: R(273.16 K), the thermometer's resistance at the triple point of
    water, in ohms: finite, at least 1e-300.
subrange: the sub-range of its calibration, 1 to 11 (1 to 4 from 13.8033,
    24.5561, 54.3584 or 83.8058 K up to 273.16 K; 5 from -38.8344 to
    29.7646 degrees Celsius; 6 to 11 from 0 up to 961.78, 660.323, 419.527,
    231.928, 156.5985 or 29.7646 degrees Celsius), or 0, the reference
    function alone over the whole scale. None: the one sub-range whose
    coefficients deviation names, or 0 without deviation.
deviation: the certificate's deviation coefficients by the scale's names,
    such as {"a7": -2.98e-4, "b7": -2.35e-5, "c7": 5.06e-6}; any not given
    are 0.
kelvin: False gives t90 in degrees Celsius, True T90 in kelvin.
errors: "nan" gives NaN where a value does not convert (outside the
    sub-range, NaN, infinities); "raise" raises ValueError naming the first
    such value and its index.

Each value is the exact inverse: it comes back from its resistance within
2e-15 of itself. Returns a float for a scalar, else a float64 array of the
input's shape. Raises TypeError for values that are not real numbers,
ValueError for a bad keyword value: an unknown coefficient, a sub-range
outside 0 to 11, a bad rtpw, or coefficients with which W does not rise
throughout the sub-range.)";

constexpr const char* kIts90ToResistanceDoc = R"(Resistances in ohms of an SPRT at temperatures T90.

t90: a number or an array-like of real numbers, in degrees Celsius (or in
    kelvin with kelvin=True), within the sub-range's limits.
The keywords are those of to_temperature. A temperature outside the
sub-range, NaN or an infinity gives NaN, or with errors="raise" a
ValueError.

Returns a float for a scalar, else a float64 array of the input's shape.)";

}  // namespace

// The name has to match the extension's file name, since Python looks up the init function by it.
PYBIND11_MODULE(_quelt, module)
{
    module.doc() = kModuleDoc;
    module.attr("__version__") = quelt_version();
    // The parameters are bare handles, so a wrong type reaches the checks above and gets their
    // wording in place of pybind11's signature mismatch. The defaults become Python objects and
    // pass through the same checks.
    module.def(
        "to_temperature",
        [](py::handle ohms, py::handle standard, py::handle r0, py::handle coefficients, py::handle lead,
           py::handle errors) {
            // Built before the values are looked at, so a bad keyword raises even for an empty
            // array.
            const quelt_sensor sensor = SensorOf(standard, r0, coefficients, lead);
            return Convert(ohms, RaisesErrors(errors), ToTemperatureOf(sensor), "ohms");
        },
        py::arg("ohms"), py::kw_only(), py::arg("standard") = "1983", py::arg("r0") = 100.0,
        py::arg("coefficients") = py::none(), py::arg("lead") = 0.0, py::arg("errors") = "nan", kToTemperatureDoc);
    module.def(
        "to_resistance",
        [](py::handle celsius, py::handle standard, py::handle r0, py::handle coefficients, py::handle lead,
           py::handle errors) {
            // The same keywords and checks as in to_temperature; just the Direction differs, so
            // one set of arguments describes the sensor both ways.
            const quelt_sensor sensor = SensorOf(standard, r0, coefficients, lead);
            return Convert(celsius, RaisesErrors(errors), ToResistanceOf(sensor), "celsius");
        },
        py::arg("celsius"), py::kw_only(), py::arg("standard") = "1983", py::arg("r0") = 100.0,
        py::arg("coefficients") = py::none(), py::arg("lead") = 0.0, py::arg("errors") = "nan", kToResistanceDoc);
    module.def("tolerance", Tolerance, py::arg("celsius"), py::arg("cls") = "A", py::arg("element") = "wire",
               kToleranceDoc);
    module.def("format", Format, py::arg("values"), py::arg("decimals") = 2, kFormatDoc);
    // The first three may be given by position. The rest are keyword-only and default to None,
    // which is how Fit tells that they were left out.
    module.def("fit", Fit, py::arg("celsius"), py::arg("ohms"), py::arg("model") = "cvd", py::kw_only(),
               py::arg("u_ohms") = py::none(), py::arg("subrange") = py::none(), py::arg("rtpw") = py::none(), kFitDoc);

    // A submodule of its own, so that to_temperature and to_resistance can exist here again with a
    // thermometer's keywords.
    py::module_ its90 = module.def_submodule("its90", kIts90Doc);
    its90.def("reference", Its90Reference, py::arg("t90"), py::kw_only(), py::arg("errors") = "nan", kReferenceDoc);
    // rtpw has no default, so it must be given, and by keyword.
    its90.def(
        "to_temperature",
        [](py::handle ohms, py::handle rtpw, py::handle subrange, py::handle deviation, py::handle kelvin,
           py::handle errors) {
            const quelt_its90 thermometer = ThermometerOf(rtpw, subrange, deviation, kelvin);
            // Read before the values are converted, so a bad mode is reported first.
            const bool raise = RaisesErrors(errors);
            return Convert(ohms, raise,
                           DirectionOf(thermometer, quelt_its90_temperatures, quelt_its90_temperature, "ohms",
                                       Its90Outside(thermometer)),
                           "ohms");
        },
        py::arg("ohms"), py::kw_only(), py::arg("rtpw"), py::arg("subrange") = py::none(),
        py::arg("deviation") = py::none(), py::arg("kelvin") = false, py::arg("errors") = "nan",
        kIts90ToTemperatureDoc);
    its90.def(
        "to_resistance",
        [](py::handle t90, py::handle rtpw, py::handle subrange, py::handle deviation, py::handle kelvin,
           py::handle errors) {
            const quelt_its90 thermometer = ThermometerOf(rtpw, subrange, deviation, kelvin);
            const bool raise = RaisesErrors(errors);
            // The unit follows the kelvin keyword, so an error shows the temperature in the unit
            // it was given in.
            return Convert(t90, raise,
                           DirectionOf(thermometer, quelt_its90_resistances, quelt_its90_resistance,
                                       TemperatureUnit(thermometer), Its90Outside(thermometer)),
                           "t90");
        },
        py::arg("t90"), py::kw_only(), py::arg("rtpw"), py::arg("subrange") = py::none(),
        py::arg("deviation") = py::none(), py::arg("kelvin") = false, py::arg("errors") = "nan", kIts90ToResistanceDoc);
}
