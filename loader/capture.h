// Handing the picture file to the decoder and capturing the screen it draws.
#pragma once

#include "driver/stage.h"

// Decodes pictureSpec onto the 256-colour screen, captures it into PictureCapture, builds the
// candidates and matches the picture's colours, then starts the overview.
Stage decodeAndCapture();
