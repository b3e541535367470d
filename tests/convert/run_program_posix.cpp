#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/convert/run_program.h"

Finished RunProgram(const std::string& path, const std::vector<std::string>& arguments, const std::string& input)
{
    int in[2];
    int out[2];
    int err[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            close(fd);
        }
        std::vector<char*> argv;
        std::string program = path;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    Finished finished{"", "", -1};
    std::size_t written = 0;
    bool inputOpen = true;
    if (input.empty()) {
        close(in[1]);
        inputOpen = false;
    }
    bool outOpen = true;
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
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return finished;
}
