#include <cstdio>

#include "convert/console.h"

std::vector<std::string> StartConsole(int argc, char* argv[])
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void WriteMessage(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}
