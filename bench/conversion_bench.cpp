// Both conversions over one million random in-domain values, with the
// straightforward linear scan as the reference for resistance to
// temperature, and the inverse of the IEC 60751:2008 curve beside the
// table's search.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/conversion.h"
#include "core/sensor.h"
#include "tests/core/reference_scan.h"

namespace {

constexpr std::size_t kValueCount = 1'000'000;

const std::vector<double>& RandomResistances()
{
    static const std::vector<double> values = [] {
        std::mt19937_64 generator(20261222);
        std::uniform_real_distribution<double> distribution(18.49, 390.26);
        std::vector<double> result(kValueCount);
        for (double& value : result) {
            value = distribution(generator);
        }
        return result;
    }();
    return values;
}

const std::vector<double>& RandomTemperatures()
{
    static const std::vector<double> values = [] {
        std::mt19937_64 generator(1983);
        std::uniform_real_distribution<double> distribution(-200.0, 850.0);
        std::vector<double> result(kValueCount);
        for (double& value : result) {
            value = distribution(generator);
        }
        return result;
    }();
    return values;
}

template <bool (*Convert)(double, double&)>
void ResistanceToTemperatureOverMillion(benchmark::State& state)
{
    const std::vector<double>& values = RandomResistances();
    for (auto _ : state) {
        double sum = 0.0;
        for (const double ohms : values) {
            double celsius = 0.0;
            Convert(ohms, celsius);
            sum += celsius;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

void TemperatureToResistanceOverMillion(benchmark::State& state)
{
    const std::vector<double>& values = RandomTemperatures();
    for (auto _ : state) {
        double sum = 0.0;
        for (const double celsius : values) {
            sum += TemperatureToResistance(celsius);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

// Resistances over the curve's whole range, half of them below R0, where
// the inverse takes Newton steps.
void CurveInverseOverMillion(benchmark::State& state)
{
    const Sensor sensor{SensorStandard::Curve, 100.0, kIec60751Of2008};
    std::vector<double> values;
    values.reserve(kValueCount);
    for (const double celsius : RandomTemperatures()) {
        values.push_back(SensorResistance(sensor, celsius < 0 ? celsius : celsius * 200.0 / 850.0));
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (const double ohms : values) {
            sum += SensorTemperature(sensor, ohms).value_or(0.0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

BENCHMARK(ResistanceToTemperatureOverMillion<ReferenceResistanceToTemperature>)
    ->Name("ResistanceToTemperature/linear_scan")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ResistanceToTemperatureOverMillion<ResistanceToTemperature>)
    ->Name("ResistanceToTemperature/project")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TemperatureToResistanceOverMillion)->Name("TemperatureToResistance")->Unit(benchmark::kMillisecond);
BENCHMARK(CurveInverseOverMillion)->Name("SensorTemperature/curve_2008")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
