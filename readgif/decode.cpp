/*
 * Turns GIF bytes from a path, a descriptor or memory into pixels on the caller's screen, and
 * reports how it went as a single Fault. The entry points set up a Source, openGif gives it to
 * giflib with readSource as the callback, and decodeGif then finds the first image, draws its rows
 * through a Drawing and looks for the trailer. Those steps share one forward-only stream, so each
 * must leave it exactly where the next one starts. The flags that readSource and refill set in the
 * Source later help the fault helpers tell data that ran out from data that is wrong.
 */
#include "readgif/decode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "readgif/draw.h"

namespace readgif {
namespace {

// One image row as giflib hands it out; GIF widths stop at 65535.
constexpr size_t longestLine = 65536;

Fault openFault(int gifError) {
    switch (gifError) {
    case D_GIF_ERR_NOT_GIF_FILE:
        return Fault::notGif;
    case D_GIF_ERR_NOT_ENOUGH_MEM:
        return Fault::noMemory;
    default:
        return Fault::fileCut;
    }
}

// giflib also reports an LZW minimum code size above 8, which it cannot decode, as a failed
// read; only a read that came short is the end of the data.
bool dataEnded(const GifFileType* gif) {
    // A gif without a Source has no ended flag to ask, so a failed read there counts as the end of
    // the data.
    const auto* source = static_cast<const Source*>(gif->UserData);
    return gif->Error != D_GIF_ERR_READ_FAILED || source == nullptr || source->ended;
}

// A failure while walking the blocks: before the image a short file is cut, after it the
// trailer is missing.
Fault blockFault(const GifFileType* gif, Fault whenCut) {
    switch (gif->Error) {
    case D_GIF_ERR_WRONG_RECORD:
        return Fault::badBlock;
    case D_GIF_ERR_NOT_ENOUGH_MEM:
        return Fault::noMemory;
    default:
        return dataEnded(gif) ? whenCut : Fault::badData;
    }
}

Fault lineFault(const GifFileType* gif) {
    switch (gif->Error) {
    case D_GIF_ERR_READ_FAILED:
        return dataEnded(gif) ? Fault::dataCut : Fault::badData;
    case D_GIF_ERR_EOF_TOO_SOON:
        return Fault::dataCut;
    case D_GIF_ERR_NOT_ENOUGH_MEM:
        return Fault::noMemory;
    default:
        return Fault::badData;
    }
}

bool skipExtension(GifFileType* gif) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
        return false;
    }
    // giflib sets block to null at the zero-length block that ends the extension; stopping earlier
    // would leave the next record read in the middle of its data.
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
            return false;
        }
    }
    return true;
}

// Reads past extensions to the start of the next image descriptor, or to the trailer
// (atTrailer); whenCut is the fault should the data run out.
Fault skipToImage(GifFileType* gif, Fault whenCut, bool& atTrailer) {
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            return blockFault(gif, whenCut);
        }
        if (type == EXTENSION_RECORD_TYPE) {
            if (!skipExtension(gif)) {
                return blockFault(gif, whenCut);
            }
            continue;
        }
        atTrailer = type == TERMINATE_RECORD_TYPE;
        if (atTrailer || type == IMAGE_DESC_RECORD_TYPE) {
            return Fault::none;
        }
    }
}

// giflib keeps a record of every image descriptor it reads; dropping them keeps a file of
// many frames from growing the decoder's memory.
void forgetImages(GifFileType* gif) {
    GifFreeSavedImages(gif);
    // giflib stores the next descriptor at index ImageCount of its saved images, so the count must
    // go back to zero together with the freed array.
    gif->ImageCount = 0;
}

// Walks the blocks behind the first image, skipping extensions and later images, to the
// trailer.
Fault findTrailer(GifFileType* gif) {
    for (;;) {
        bool atTrailer = false;
        if (Fault fault = skipToImage(gif, Fault::noTrailer, atTrailer); fault != Fault::none) {
            return fault;
        }
        if (atTrailer) {
            return Fault::none;
        }
        int codeSize = 0;
        GifByteType* block = nullptr;
        // The image data is taken as raw blocks, so later images cost no LZW decoding.
        if (DGifGetImageDesc(gif) == GIF_ERROR ||
            DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) {
            return blockFault(gif, Fault::noTrailer);
        }
        forgetImages(gif);
        while (block != nullptr) {
            if (DGifGetCodeNext(gif, &block) == GIF_ERROR) {
                return blockFault(gif, Fault::noTrailer);
            }
        }
    }
}

Picture describePicture(const GifFileType* gif) {
    const ColorMapObject* table = imageTable(gif);
    Picture picture{};
    picture.screenWidth = gif->SWidth;
    picture.screenHeight = gif->SHeight;
    picture.aspectByte = gif->AspectByte;
    picture.left = gif->Image.Left;
    picture.top = gif->Image.Top;
    picture.width = gif->Image.Width;
    picture.height = gif->Image.Height;
    picture.interlaced = gif->Image.Interlace;
    if (table != nullptr && table->Colors != nullptr) {
        // The colours still belong to gif, which frees a local table when it reads the next image
        // descriptor; drawing has to be finished before findTrailer runs.
        picture.colours = table->Colors;
        picture.colourCount = std::clamp(table->ColorCount, 0, 256);
    }
    return picture;
}

// Decodes rows in file order until every row that lies on the logical screen is drawn; rows
// below it are not decoded, since the image is then known to reach outside.
Fault drawRows(GifFileType* gif, const Picture& picture, Drawing& drawing) {
    std::unique_ptr<GifPixelType[]> imageLine(new (std::nothrow) GifPixelType[longestLine]);
    if (imageLine == nullptr) {
        return Fault::noMemory;
    }
    int passes = picture.interlaced ? 4 : 1;
    // Counts visible rows still to draw, not rows read. With 10 interlaced rows of which 5 are
    // visible, the file order is 0, 8, 4, 2, 6, 1, 3: rows 8 and 6 are decoded but not drawn, and
    // the loops stop after row 3.
    int rowsLeft = drawing.visibleRows();
    for (int pass = 0; pass < passes && rowsLeft > 0; ++pass) {
        int start = picture.interlaced ? passStart[pass] : 0;
        int step = picture.interlaced ? passStep[pass] : 1;
        for (int row = start; row < picture.height && rowsLeft > 0; row += step) {
            // Hidden rows that come between visible ones must be decoded too, since the LZW stream
            // can only be read in order.
            if (DGifGetLine(gif, imageLine.get(), picture.width) == GIF_ERROR) {
                return lineFault(gif);
            }
            if (row < drawing.visibleRows()) {
                drawing.drawRow(row, imageLine.get());
                --rowsLeft;
            }
        }
    }
    return Fault::none;
}

// Replaces the whole buffer, so it may be called only once left is 0. A memory source has
// descriptor -1 and stops here, its bytes being all there is.
bool refill(Source& source) {
    if (source.descriptor < 0 || source.failed) {
        return false;
    }
    ssize_t got = 0;
    do {
        got = ::read(source.descriptor, source.block.data(), source.block.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        // A read of 0 is the plain end of the file and leaves failed alone; only a negative result
        // sets it, and it then stays set.
        source.failed = source.failed || got < 0;
        return false;
    }
    source.next = source.block.data();
    source.left = static_cast<size_t>(got);
    return true;
}

int readSource(GifFileType* gif, GifByteType* into, int wanted) {
    auto* source = static_cast<Source*>(gif->UserData);
    // giflib asks for each data block's length byte alone: one byte a block, taken without
    // the copy below.
    if (wanted == 1 && source->left > 0) {
        *into = *source->next++;
        --source->left;
        return 1;
    }
    size_t asked = static_cast<size_t>(std::max(wanted, 0));
    size_t count = 0;
    // A request may straddle two buffers: with 100 bytes left and 255 wanted, 100 are copied, the
    // buffer is refilled and the other 155 follow.
    while (count < asked && (source->left > 0 || refill(*source))) {
        size_t part = std::min(source->left, asked - count);
        std::memcpy(into + count, source->next, part);
        source->next += part;
        source->left -= part;
        count += part;
    }
    // Set only when no more bytes could be had; giflib takes the short count returned below as a
    // failed read.
    source->ended = source->ended || count < asked;
    return static_cast<int>(count);
}

Fault decodeAndClose(GifFileType* gif, Screen& screen) {
    Fault fault = decodeGif(gif, screen);
    int error = 0;
    DGifCloseFile(gif, &error);
    return fault;
}

} // namespace

const char* faultText(Fault fault) {
    switch (fault) {
    case Fault::none:
        return "";
    case Fault::cannotOpen:
        return "Cannot open the picture file";
    case Fault::notGif:
        return "Not a GIF file";
    case Fault::fileCut:
        return "File ends too soon";
    case Fault::badBlock:
        return "Damaged block in the file";
    case Fault::noImage:
        return "No image in the file";
    case Fault::zeroSize:
        return "Image has zero size";
    case Fault::dataCut:
        return "Image data ends too soon";
    case Fault::badData:
        return "Damaged image data";
    case Fault::outside:
        return "Image reaches outside the screen";
    case Fault::noTrailer:
        return "File ends before its trailer";
    case Fault::noMemory:
        return "Out of memory";
    }
    return "Damaged file";
}

Fault findFirstImage(GifFileType* gif) {
    bool atTrailer = false;
    if (Fault fault = skipToImage(gif, Fault::fileCut, atTrailer); fault != Fault::none) {
        return fault;
    }
    if (atTrailer) {
        return Fault::noImage;
    }
    return DGifGetImageDesc(gif) == GIF_ERROR ? blockFault(gif, Fault::fileCut) : Fault::none;
}

// Every path clears the screen, either here or in Drawing::start, so the caller never sees an
// earlier picture.
Fault decodeGif(GifFileType* gif, Screen& screen) {
    Fault fault = findFirstImage(gif);
    Picture picture{};
    if (fault == Fault::none) {
        picture = describePicture(gif);
        fault = picture.width <= 0 || picture.height <= 0 ? Fault::zeroSize : Fault::none;
    }
    if (fault != Fault::none) {
        screen.fill(0);
        return fault;
    }
    DrawingPointer drawing = Drawing::make();
    if (drawing == nullptr) {
        screen.fill(0);
        return Fault::noMemory;
    }
    drawing->start(picture, screen); // clears the screen
    // The visible part is drawn before this is reported, so damage met in those rows takes
    // precedence over Fault::outside.
    bool reachesOutside =
        drawing->visibleRows() < picture.height || drawing->visibleColumns() < picture.width;
    if (drawing->visibleRows() > 0 && drawing->visibleColumns() > 0) {
        fault = drawRows(gif, picture, *drawing);
    }
    if (fault != Fault::none) {
        return fault;
    }
    // Must come before findTrailer: rows left undecoded would leave the stream inside the image
    // data, where no record starts. After the last row giflib itself skips the rest of the image's
    // blocks.
    if (reachesOutside) {
        return Fault::outside;
    }
    return findTrailer(gif);
}

GifFileType* openGif(Source& source, Fault& fault) {
    int gifError = 0;
    // giflib calls readSource during this call already, so source must be set up beforehand.
    GifFileType* gif = DGifOpen(&source, readSource, &gifError);
    fault = gif != nullptr ? Fault::none : openFault(gifError);
    return gif;
}

Fault decodeFile(const char* path, Screen& screen) {
    // Opening a directory for reading succeeds; it is the first read that fails, which
    // decodeDescriptor turns into cannotOpen.
    int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        screen.fill(0);
        return Fault::cannotOpen;
    }
    Fault fault = decodeDescriptor(descriptor, screen);
    ::close(descriptor);
    return fault;
}

Fault decodeDescriptor(int descriptor, Screen& screen) {
    // The 64 KB block starts out uninitialised; nothing reads it until refill has pointed next and
    // left at bytes it received.
    Source source;
    source.descriptor = descriptor;
    Fault fault = Fault::none;
    if (GifFileType* gif = openGif(source, fault)) {
        fault = decodeAndClose(gif, screen);
    } else {
        screen.fill(0);
    }
    // A read error outranks the fault giflib's view led to, which would be a cut file; this holds
    // even when some rows were already drawn.
    return source.failed ? Fault::cannotOpen : fault;
}

// The bytes are read in place, so data must stay valid until the return. With size 0 the first
// read comes short and the result is fileCut.
Fault decodeMemory(const uint8_t* data, size_t size, Screen& screen) {
    Source source;
    source.next = data;
    source.left = size;
    Fault fault = Fault::none;
    if (GifFileType* gif = openGif(source, fault)) {
        fault = decodeAndClose(gif, screen);
    } else {
        screen.fill(0);
    }
    return fault;
}

} // namespace readgif
