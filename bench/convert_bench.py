#!/usr/bin/python3
"""Ten million random resistances, one per line, converted to temperatures
by quelt-convert and by the same job in numpy (loadtxt, interp over the same
table, savetxt), in the same run. Prints wall time and peak memory of each.

    bench/convert_bench.py build/default [LINES]
"""

import os
import subprocess
import sys
import tempfile

import numpy

RUNS = 3

NUMPY_JOB = """
import sys
import numpy
table = numpy.loadtxt(sys.argv[1])
ohms = numpy.loadtxt(sys.argv[2])
celsius = numpy.interp(ohms, table, numpy.arange(-200.0, 851.0))
numpy.savetxt(sys.argv[3], celsius, fmt="%.2f")
"""


def measure(launcher, command, stdin_path=None, stdout_path=None):
    """Runs a command under the peak_memory launcher; returns its wall time in
    seconds and its peak memory in MiB."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    finished = subprocess.run([launcher] + command, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, text=True)
    if finished.returncode != 0:
        sys.exit(f"{command[0]} failed with status {finished.returncode}: {finished.stderr}")
    report = finished.stderr.strip().splitlines()[-1].split()
    return float(report[1]), int(report[3]) / 1024


def median(runs):
    """The median time and the median peak memory of (time, memory) pairs."""
    times = sorted(run[0] for run in runs)
    memories = sorted(run[1] for run in runs)
    return times[len(times) // 2], memories[len(memories) // 2]


def main():
    build = os.path.abspath(sys.argv[1])
    program = os.path.join(build, "convert", "quelt-convert")
    launcher = os.path.join(build, "bench", "peak_memory")
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000_000
    with tempfile.TemporaryDirectory() as folder:
        table_path = os.path.join(folder, "table.txt")
        input_path = os.path.join(folder, "ohms.txt")
        quelt_path = os.path.join(folder, "quelt.txt")
        numpy_path = os.path.join(folder, "numpy.txt")
        # The table as quelt holds it: the resistance at every whole degree.
        with open(table_path, "w") as table:
            subprocess.run([program, "to-resistance"] + [str(t) for t in range(-200, 851)], stdout=table, check=True)
        generator = numpy.random.default_rng(20261222)
        ohms = generator.uniform(18.49, 390.26, lines)
        with open(input_path, "w") as data:
            data.write("\n".join(f"{value:.4f}" for value in ohms))
            data.write("\n")

        # Alternating runs; each figure is the median of its runs.
        quelt_runs = []
        numpy_runs = []
        for _ in range(RUNS):
            quelt_runs.append(measure(launcher, [program, "to-temperature"], input_path, quelt_path))
            numpy_runs.append(measure(launcher, [sys.executable, "-c", NUMPY_JOB, table_path, input_path, numpy_path]))
        quelt_time, quelt_memory = median(quelt_runs)
        numpy_time, numpy_memory = median(numpy_runs)

        with open(quelt_path) as ours, open(numpy_path) as theirs:
            differing = sum(1 for a, b in zip(ours, theirs) if a != b)

    print(f"{lines} lines, median of {RUNS} runs   wall time    peak memory")
    print(f"quelt-convert            {quelt_time:8.2f} s   {quelt_memory:8.1f} MiB")
    print(f"numpy loadtxt/interp     {numpy_time:8.2f} s   {numpy_memory:8.1f} MiB")
    print(f"numpy / quelt-convert    {numpy_time / quelt_time:8.1f} x")
    print(f"lines whose text differs: {differing}")


if __name__ == "__main__":
    main()
