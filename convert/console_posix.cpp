#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "convert/console.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Set by the handler, read by whichever thread reads standard input: an
// atomic without a lock serves both.
std::atomic<int> g_stopSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);
// Written by the handler, polled with standard input: a signal that comes
// just before a read still wakes it, whichever thread takes the signal.
int g_wakeUp[2] = {-1, -1};

void OnStopSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, signal);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (const int stop : kStopSignals) {
        sigaction(stop, &fallback, nullptr);
    }
    [[maybe_unused]] const ssize_t written = write(g_wakeUp[1], "", 1);
    errno = savedErrno;
}

}  // namespace

std::vector<std::string> StartConsole(int argc, char* argv[])
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void WriteMessage(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::size_t ReadInput(char* buffer, std::size_t size, ReadingCut& cut)
{
    for (;;) {
        if (g_stopSignal != 0) {
            cut.stopped = true;
            return 0;
        }
        pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wakeUp[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0 && errno != EINTR) {
            cut.failure = std::strerror(errno);
            return 0;
        }
        if (g_stopSignal != 0) {
            continue;
        }
        const ssize_t count = read(STDIN_FILENO, buffer, size);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR && errno != EAGAIN) {
            cut.failure = std::strerror(errno);
            return 0;
        }
    }
}

bool WriteOutput(std::string_view text, std::string& failure)
{
    while (!text.empty()) {
        const ssize_t count = write(STDOUT_FILENO, text.data(), text.size());
        if (count >= 0) {
            text.remove_prefix(static_cast<std::size_t>(count));
            continue;
        }
        if (errno == EAGAIN) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            failure = std::strerror(errno);
            return false;
        }
    }
    return true;
}

void StopOnSignals()
{
    // Above the standard streams, which may be closed: the pipe must not
    // become standard input.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        for (int which = 0; which < 2; ++which) {
            g_wakeUp[which] = fcntl(ends[which], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            close(ends[which]);
        }
    }
    // No SA_RESTART: a read that waits is interrupted.
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    for (const int signal : kStopSignals) {
        sigaddset(&stop.sa_mask, signal);
    }
    for (const int signal : kStopSignals) {
        // A signal ignored when the program started stays ignored, as
        // nohup asks.
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler != SIG_IGN) {
            sigaction(signal, &stop, nullptr);
        }
    }
}

int StopSignal()
{
    return g_stopSignal;
}
