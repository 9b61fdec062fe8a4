// The name of a saved ANSI picture: the picture's name with ".ANS", ".AN0".."AN9" or
// ".A10".."A99", the first that no file has.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int16_t outputEndingCount = 101;

// Ending n of the sequence, n = 0..100: ".ANS", then ".AN0".."AN9", then ".A10".."A99".
std::string outputEnding(int16_t n);

// Whether a file has this name, in any case of its letters.
using NameInUse = bool (*)(const std::string& name);
// The DOS search: a search that fails counts as a free name, and creating the file then
// tells why it cannot be made.
bool dosNameInUse(const std::string& name);

// The first ending at or after `first` whose name (pictureName + ending) no file has, or -1
// when all of them are taken.
int16_t firstFreeEnding(const std::string& pictureName, int16_t first,
                        NameInUse inUse = dosNameInUse);

// Why a save finds no name.
inline constexpr const char* allNamesTaken =
    "all 101 names for this picture (.ANS, .AN0 to .A99) are taken";

// Empty when all 101 names are taken.
std::string chooseOutputName(const std::string& pictureName);
