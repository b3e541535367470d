// quelt_temperatures on ten million random Pt100 readings, against the
// memory floor: a plain loop that reads one array of doubles and writes
// another of the same size. Runs interleaved, medians of several.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "quelt/quelt.h"

namespace {

constexpr std::size_t kValueCount = 10'000'000;

const std::vector<double>& Readings()
{
    static const std::vector<double> values = [] {
        // Both ends of the 2008 curve, and a little beyond the table's.
        std::mt19937_64 generator(20261222);
        std::uniform_real_distribution<double> distribution(18.52, 390.48);
        std::vector<double> result(kValueCount);
        for (double& value : result) {
            value = distribution(generator);
        }
        return result;
    }();
    return values;
}

// A loop that reads every value and writes what value gives of it.
template <class Value>
void ReadWriteLoop(benchmark::State& state, Value value)
{
    const std::vector<double>& input = Readings();
    std::vector<double> output(input.size());
    for (auto _ : state) {
        const double* from = input.data();
        double* to = output.data();
        for (std::size_t i = 0; i < input.size(); ++i) {
            to[i] = value(from[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// The floor: each value added to zero, which changes no value but -0, so
// that the compiler keeps the loop's loads and stores (in the cache, like
// any result) instead of calling memcpy, which may stream its stores past
// the cache as no conversion can.
struct PlusZero {
    double operator()(double reading) const { return reading + 0.0; }
};

// For comparison: the plain copy, which the compiler may turn into memcpy.
struct Same {
    double operator()(double reading) const { return reading; }
};

void Temperatures(benchmark::State& state, int32_t standard)
{
    const std::vector<double>& input = Readings();
    std::vector<double> output(input.size());
    quelt_sensor sensor;
    quelt_sensor_init(&sensor, standard);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quelt_temperatures(&sensor, input.data(), output.data(), input.size(), nullptr));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

BENCHMARK_CAPTURE(ReadWriteLoop, PlainLoop, PlusZero())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadWriteLoop, CopyLoop, Same())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Temperatures, Table1983, QUELT_TABLE_1983)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Temperatures, Iec60751Of2008, QUELT_IEC60751_2008)->Unit(benchmark::kMillisecond);

}  // namespace

// Interleaved repetitions, reported as medians, unless told otherwise.
int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    for (std::string* given : {&repetitions, &interleaving, &aggregates}) {
        arguments.insert(arguments.begin() + 1, given->data());
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
