// Start-up time and peak memory of the converter against a bare dialog,
// under an X server (run through xvfb-run). Each run starts the program,
// waits for its top-level window to be mapped, lets it paint, then ends it
// and reads its peak resident memory. Runs of the two programs alternate.
// With --runner, each program is started through that command, as the
// Windows programs are through wine.
//
//   startup_bench [--runner COMMAND] QUELT BARE_DIALOG [RUNS]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Measurement {
    double secondsToMap;
    long peakKilobytes;
};

bool WindowBelongsTo(Display* display, Window window, pid_t pid)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                          &remaining, &data);
    bool belongs = false;
    if (status == Success && data != nullptr && count == 1 && format == 32) {
        belongs = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    }
    if (data != nullptr) {
        XFree(data);
    }
    return belongs;
}

Measurement Run(Display* display, const char* runner, const char* program)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (runner != nullptr) {
            execl(runner, runner, program, static_cast<char*>(nullptr));
        } else {
            execl(program, program, static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    double secondsToMap = -1;
    while (secondsToMap < 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && WindowBelongsTo(display, event.xmap.window, pid)) {
            secondsToMap = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    // Let it paint its first frame before ending it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {secondsToMap, usage.ru_maxrss};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    const char* runner = nullptr;
    if (argc > 2 && std::string_view(argv[1]) == "--runner") {
        runner = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench [--runner COMMAND] QUELT BARE_DIALOG [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 15;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display; run through xvfb-run\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    std::vector<double> times[2];
    std::vector<double> memory[2];
    const char* programs[2] = {argv[1], argv[2]};
    // One unmeasured run each warms the file cache.
    Run(display, runner, programs[0]);
    Run(display, runner, programs[1]);
    for (int run = 0; run < runs; ++run) {
        for (int which = 0; which < 2; ++which) {
            const Measurement measurement = Run(display, runner, programs[which]);
            times[which].push_back(measurement.secondsToMap);
            memory[which].push_back(static_cast<double>(measurement.peakKilobytes));
        }
    }
    const double quelt = Median(times[0]);
    const double bare = Median(times[1]);
    const double queltMemory = Median(memory[0]);
    const double bareMemory = Median(memory[1]);
    std::printf("median of %d runs     start-up to map   peak memory\n", runs);
    std::printf("quelt                 %8.1f ms       %8.0f KiB\n", quelt * 1000, queltMemory);
    std::printf("bare dialog           %8.1f ms       %8.0f KiB\n", bare * 1000, bareMemory);
    std::printf("ratio                 %8.2f          %8.2f\n", quelt / bare, queltMemory / bareMemory);
    XCloseDisplay(display);
    return 0;
}
