// Handing the picture file to the decoder and capturing the screen it draws.
#pragma once

#include "screens/stage.h"

// In the 256-colour mode with the picture's colours loaded, runs the decoder on pictureSpec,
// captures the whole screen into PictureCapture, builds the candidates and matches the
// picture's colours while the wait box shows, puts the captured picture back and starts the
// overview. Whether the decoder succeeded is not examined: what it left on the screen is the
// picture.
Stage decodeAndCapture();

// The screen as the decoder left it becomes the picture: captured into PictureCapture, then
// the candidates built and the picture's colours matched while the wait box shows, and the
// captured picture put back. Needs the 256-colour mode with the picture's colours loaded.
void capturePicture();

// The wait box: " PLEASE  WAIT " and "  CONVERTING  " between two blank rows, at text rows
// 11..14 and column 14 of the 40-column grid, in brightestIndex on colour 0. It covers pixels
// (104, 80) to (215, 111).
void showWaitBox();
