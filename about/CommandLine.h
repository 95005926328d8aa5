#pragma once

#include <optional>

// Answers --version, --help and a wrong command line on the terminal, before
// the program starts anything: no display is needed, no window opens, the
// settings file is not touched and a running program is not asked to come
// forward. Gives the exit status when the command line has been answered,
// none when the program should start. The desktop's own options (-platform,
// -style, -display, ...) are let through for the application object.
std::optional<int> answerCommandLine(int argc, char *argv[]);
