// GIF through giflib, for writing a picture anew: the first image placed on the logical screen,
// in the table it uses, rows handed on as they are decoded (an interlaced image is gathered
// first). The file is opened and walked to that image by readgif's code, so both readers take
// the same files up to there.
#include <algorithm>
#include <cstdio>

#include <gif_lib.h>
#include <unistd.h>

#include "pictures/input.h"
#include "readgif/decode.h"

namespace pictures {
namespace {

// giflib reads input through readgif's source: a file from the descriptor under input's stream,
// placed where the stream stands (its buffer may hold bytes read ahead), or the rest of the
// block in memory.
struct File {
    Input& input;
    readgif::Source source;
    GifFileType* gif = nullptr;

    explicit File(Input& from) : input(from) {
        if (input.file != nullptr) {
            source.descriptor = fileno(input.file);
            long at = std::ftell(input.file);
            source.failed = at < 0 || ::lseek(source.descriptor, at, SEEK_SET) != at;
        } else {
            source.next = input.data + input.position;
            source.left = input.size - input.position;
        }
    }
    ~File() {
        if (gif != nullptr) {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
        if (input.file == nullptr) {
            input.position = input.size - source.left;
        }
        input.failed = input.failed || source.failed;
    }
};

Fault faultOf(int gifError) {
    return gifError == D_GIF_ERR_NOT_ENOUGH_MEM ? Fault::noMemory : Fault::damaged;
}

// Every fault readgif tells apart is a damaged or cut file here, but for memory.
Fault faultOf(readgif::Fault fault) {
    switch (fault) {
    case readgif::Fault::none:
        return Fault::none;
    case readgif::Fault::notGif:
        return Fault::notPicture;
    case readgif::Fault::noMemory:
        return Fault::noMemory;
    default:
        return Fault::damaged;
    }
}

// The table the image uses; a file with none shows black.
void loadTable(const GifFileType* gif, PictureInfo& picture) {
    const ColorMapObject* table = readgif::imageTable(gif);
    if (table == nullptr || table->Colors == nullptr || table->ColorCount <= 0) {
        picture.colourCount = 256;
        return;
    }
    picture.colourCount = std::min(table->ColorCount, 256);
    for (int i = 0; i < picture.colourCount; ++i) {
        const GifColorType& c = table->Colors[i];
        picture.colours[i] = {c.Red, c.Green, c.Blue};
    }
}

struct Placement {
    int left, top, width, height; // the image on the screen
    int shownColumns, shownRows;  // its part on the screen
};

// An image row into a screen row; an index past the table (which the file's code size allows)
// becomes 0.
void place(const GifPixelType* line, const Placement& at, int colourCount, uint8_t* row) {
    for (int x = 0; x < at.shownColumns; ++x) {
        row[at.left + x] = line[x] < colourCount ? line[x] : 0;
    }
}

Fault streamRows(GifFileType* gif, const PictureInfo& picture, const Placement& at,
                 Delivery& sink) {
    Buffer line;
    Buffer row;
    if (!line.allocate(size_t(at.width)) || !row.allocate(size_t(picture.width))) {
        return Fault::noMemory;
    }
    for (int y = 0; y < picture.height; ++y) {
        std::fill_n(row.data(), picture.width, 0);
        int imageRow = y - at.top;
        if (imageRow >= 0 && imageRow < at.shownRows) {
            if (DGifGetLine(gif, line.data(), at.width) == GIF_ERROR) {
                return faultOf(gif->Error);
            }
            place(line.data(), at, picture.colourCount, row.data());
        }
        if (!sink.row(y, row.data())) {
            return Fault::none;
        }
    }
    return Fault::none;
}

Fault interlacedRows(GifFileType* gif, const PictureInfo& picture, const Placement& at,
                     Delivery& sink) {
    size_t width = size_t(picture.width);
    Buffer line;
    Buffer screen;
    if (!line.allocate(size_t(at.width)) || !screen.allocate(width * size_t(picture.height))) {
        return Fault::noMemory;
    }
    std::fill_n(screen.data(), width * size_t(picture.height), 0);
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = readgif::passStart[pass]; y < at.height; y += readgif::passStep[pass]) {
            if (DGifGetLine(gif, line.data(), at.width) == GIF_ERROR) {
                return faultOf(gif->Error);
            }
            if (y < at.shownRows) {
                place(line.data(), at, picture.colourCount,
                      screen.data() + width * size_t(at.top + y));
            }
        }
    }
    for (int y = 0; y < picture.height; ++y) {
        if (!sink.row(y, screen.data() + width * size_t(y))) {
            return Fault::none;
        }
    }
    return Fault::none;
}

} // namespace

Fault readGif(Input& input, RowSink& rowSink) {
    Delivery sink{rowSink};
    File file{input};
    readgif::Fault opened = readgif::Fault::none;
    file.gif = readgif::openGif(file.source, opened);
    if (file.gif == nullptr) {
        return faultOf(opened);
    }
    GifFileType* gif = file.gif;
    if (Fault fault = faultOf(readgif::findFirstImage(gif)); fault != Fault::none) {
        return fault;
    }
    const GifImageDesc& image = gif->Image;
    Placement at{image.Left, image.Top, image.Width, image.Height, 0, 0};
    if (at.width <= 0 || at.height <= 0) {
        return Fault::damaged;
    }
    // A logical screen of no size is taken to be as large as the image reaches.
    PictureInfo picture;
    picture.format = Format::gif;
    picture.width = gif->SWidth > 0 ? gif->SWidth : at.left + at.width;
    picture.height = gif->SHeight > 0 ? gif->SHeight : at.top + at.height;
    picture.fileWidth = picture.width;
    picture.fileHeight = picture.height;
    at.shownColumns = std::clamp(picture.width - at.left, 0, at.width);
    at.shownRows = std::clamp(picture.height - at.top, 0, at.height);
    if (Fault fault = checkSize(picture.width, picture.height,
                                image.Interlace ? wholePixelLimit : streamedPixelLimit);
        fault != Fault::none) {
        return fault;
    }
    loadTable(gif, picture);
    if (!sink.begin(picture)) {
        return Fault::none;
    }
    return image.Interlace ? interlacedRows(gif, picture, at, sink)
                           : streamRows(gif, picture, at, sink);
}

} // namespace pictures
