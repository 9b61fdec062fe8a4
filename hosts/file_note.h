// What a host's frame says about a file the program wrote.
#pragma once

#include "platform/machine/dosfiles.h"

#include <string>

// "saved CAT.AN0, 79 x 50": the name as the program gave it (quoted where it needs it) and,
// for an ANSI picture, its size in cells as an ANSI viewer reads it.
std::string writtenFileNote(const WrittenFile& file);

// "x.gif is not a GIF the program opens; to make one: tesseragrapher convert --to-gif x.gif":
// the line for a picture the program refused, with the command that makes one it opens.
std::string refusedPictureNote(const std::string& hostPath);
