#pragma once

// The converter's standard streams and arguments, the same on every
// platform: arguments as UTF-8, standard streams that pass bytes unchanged
// (a line feed stays a line feed), and messages that a console shows
// correctly.

#include <string>
#include <string_view>
#include <vector>

// The program's arguments after its name, as UTF-8.
std::vector<std::string> StartConsole(int argc, char* argv[]);
// Writes a message, UTF-8, to standard error.
void WriteMessage(std::string_view text);
