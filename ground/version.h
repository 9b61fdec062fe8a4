// The program's version, which the program and every command report.
#pragma once

inline constexpr const char* programVersion = "2.2";
