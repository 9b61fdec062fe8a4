// The picture the terminal tests convert: a GIF87a made with giflib's encoder, 320 x 200 with
// 256 colours and no extension block, so that the program takes it.
#pragma once

#include "tests/support/support.h"

// Writes the picture; false (with a failure added) when giflib cannot.
bool writeTestPicture(const fs::path& path);
