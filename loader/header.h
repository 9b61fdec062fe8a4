// Reading and checking the picture file's header and colour table.
#pragma once

#include "driver/stage.h"

// Opens pictureSpec, checks it and loads its colour table; a file that fails a check ends the
// program through showPictureError. Goes on to decodeAndCapture.
Stage readPictureHeader();
