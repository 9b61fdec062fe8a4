// The terminal host as the program's main sees it: whether this terminal can show the
// program, and running the program in it.
#pragma once

#include <string>

// Standard input and output are one terminal that can show the program; otherwise false,
// with the reason in words (for the stop report of the no-adapter message).
bool terminalUsable(std::string& whyNot);

// Runs the program in this terminal; the exit status as runWithHost gives it.
int runTerminalHost();
