// The interactive program's reading of its picture's header: the library's check
// (library/header.h) on the file open on channel 2, into the program's tables.
#pragma once

#include "library/header.h"
#include "screens/stage.h"
#include "state/state.h"

// The picture file open on channel 2.
class PictureFileReads final : public PictureReads {
  public:
    void readAt(int32_t position, int16_t count, uint8_t* into) override;
    void readNext(int16_t count, uint8_t* into) override;
};

// checkPictureHeader (library/header.h) into the program's GifPalette, paletteLastIndex,
// brightestIndex and darkestIndex.
HeaderCheck checkPictureHeader(PictureReads& reads);

// Opens pictureSpec on channel 2, checks it and loads its colour table, closes it, and goes on
// to decodeAndCapture. A file that fails a check ends the program through showPictureError,
// with the file still open (the end of the program closes it).
Stage readPictureHeader();
