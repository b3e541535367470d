#pragma once

#include <string>
#include <vector>

struct Finished {
    std::string out;
    std::string err;
    int status;
};

// Runs the program with the arguments (UTF-8) and standard input given, and
// collects what it writes and its exit status.
Finished RunProgram(const std::string& path, const std::vector<std::string>& arguments, const std::string& input);
