// The file prompt: asks for the picture, lists matching picture files, and hands an existing
// one on to the header reader.
#pragma once

#include "screens/stage.h"

#include <string>

// Sets pictureName and pictureSpec for an existing file and goes on to readPictureHeader; an
// empty answer ends the program through the closing screen.
Stage promptForPicture();

// The slot text of a listed file: the name without its last 4 characters (".GIF"), padded or
// cut to 8 columns.
std::string listingSlot(const std::string& fileName);
