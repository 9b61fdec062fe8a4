// The name of a saved ANSI picture: the picture's name with ".ANS", ".AN0".."AN9" or
// ".A10".."A99", the first that no file has.
#pragma once

#include <string>

// Empty when all 101 names are taken.
std::string chooseOutputName(const std::string& pictureName);
