#pragma once

// What the framework asks of the X11 display before the toolkit starts.

#include <optional>
#include <string>

// Why the program cannot show windows on the X display it would use (no
// DISPLAY, or a display that does not answer), as a sentence naming the
// display; nothing when it can, or when the toolkit is to use another
// platform than X11.
std::optional<std::string> DisplayProblem();
