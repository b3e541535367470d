#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include "tests/convert/run_program.h"

namespace {

// In the child: becomes the program, or ends with 127.
[[noreturn]] void Exec(const std::string& path, const std::vector<std::string>& arguments)
{
    std::vector<std::string> copies = arguments;
    std::string program = path;
    std::vector<char*> argv = {program.data()};
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

bool HasFullDevice()
{
    return access("/dev/full", W_OK) == 0;
}

Finished RunProgram(const std::string& path, const std::vector<std::string>& arguments, const std::string& input,
                    OutputTo output)
{
    // The program may end before it has taken all of its input.
    signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    int err[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        if (output == OutputTo::FullDevice) {
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
            close(full);
        } else {
            dup2(out[1], 1);
        }
        dup2(err[1], 2);
        if (output == OutputTo::ClosedPipe) {
            close(out[0]);
        }
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            close(fd);
        }
        Exec(path, arguments);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (output == OutputTo::ClosedPipe) {
        close(out[0]);
        out[0] = -1;
    }
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    Finished finished{"", "", -1, 0, 0};
    std::size_t written = 0;
    bool inputOpen = true;
    if (input.empty()) {
        close(in[1]);
        inputOpen = false;
    }
    bool outOpen = out[0] >= 0;
    bool errOpen = true;
    char buffer[65536];
    while (outOpen || errOpen) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inputOpen ? in[1] : -1, POLLOUT, 0}};
        poll(fds, 3, -1);
        if (inputOpen && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t count = write(in[1], input.data() + written, input.size() - written);
            if (count > 0) {
                written += static_cast<std::size_t>(count);
            }
            if (count < 0 || written == input.size()) {
                close(in[1]);
                inputOpen = false;
            }
        }
        for (int which = 0; which < 2; ++which) {
            if (fds[which].revents & (POLLIN | POLLHUP)) {
                const ssize_t count = read(fds[which].fd, buffer, sizeof buffer);
                if (count <= 0) {
                    (which == 0 ? outOpen : errOpen) = false;
                    fds[which].fd = -1;
                } else {
                    (which == 0 ? finished.out : finished.err).append(buffer, static_cast<std::size_t>(count));
                }
            }
        }
    }
    if (inputOpen) {
        close(in[1]);
    }
    if (out[0] >= 0) {
        close(out[0]);
    }
    close(err[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    finished.peakKilobytes = usage.ru_maxrss;
    finished.inputTaken = written;
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return finished;
}

Finished RunProgramOnFile(const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& inputFile)
{
    signal(SIGPIPE, SIG_IGN);
    int out[2];
    int err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(inputFile.c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in, out[0], out[1], err[0], err[1]}) {
            close(fd);
        }
        Exec(path, arguments);
    }
    close(out[1]);
    close(err[1]);
    Finished finished{"", "", -1, 0, 0};
    char buffer[65536];
    for (const auto& [fd, text] : {std::pair{out[0], &finished.out}, std::pair{err[0], &finished.err}}) {
        for (ssize_t count = read(fd, buffer, sizeof buffer); count > 0; count = read(fd, buffer, sizeof buffer)) {
            text->append(buffer, static_cast<std::size_t>(count));
        }
        close(fd);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    finished.peakKilobytes = usage.ru_maxrss;
    return finished;
}
