// The commands beside the interactive program. Each takes its own name as argv[0] and the
// arguments after it, and gives the exit status: 0 done, 1 a file could not be done, 2 a usage
// error.
#pragma once

#include <string>

int runShow(int argc, char** argv);
int runRender(int argc, char** argv);

// The version all commands report.
inline constexpr const char* programVersion = "2.2";

// Reads a whole file into `bytes`; false with the reason in words when it cannot.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& why);
