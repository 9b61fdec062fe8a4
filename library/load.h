// The one load entry: a picture file, or a picture's bytes, opened once, told by its first
// bytes once, and read into a conversion as the interactive program would capture it (a GIF
// through the program's header check and decoder, any other picture through its reader into
// the decoder's scaler), ready for the pipeline to encode a view of it.
#pragma once

#include "library/pipeline.h"
#include "library/placement.h"
#include "pictures/pictures.h"
#include "readgif/decode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Why a picture could not be loaded.
enum class LoadFault : uint8_t {
    none,
    cannotOpen,    // no such file, a directory, no permission, a read that failed
    notPicture,    // the bytes are no picture of a format read here
    damaged,       // the file is damaged or ends too soon
    tooLarge,      // more pixels than the readers' limits (pictures/pictures.h)
    unsupported,   // a variant the reader's library cannot read
    noMemory,      // an allocation failed
    contradiction, // a colour did not match back to its candidate, which the matching rules out
};

struct LoadReport {
    bool ok = true;
    LoadFault fault = LoadFault::none;
    std::string why; // why the picture cannot be read, in words, as after "program: file: "
};

// One picture's conversion: the pipeline's context and the screen the decoder draws. Some
// 290 KB, one a picture, on the heap (make); nothing of it is shared.
struct Conversion {
    PictureContext picture;
    readgif::Screen decoded;
    // The picture's size as its file gives it (a GIF's logical screen), before it is brought
    // down to the screen.
    int width = 0;
    int height = 0;

    // A conversion started as a fresh program starts; null when memory runs out.
    static std::unique_ptr<Conversion> make();
    // The same conversion started again for another picture.
    void restart();
};

// A library's one-line message as the reason after "program: file: ": "Not a GIF file" is
// "not a GIF file".
std::string asReason(const char* message);

// What a picture is by its first bytes (sniffBytes of them tell every kind): the one reading
// of signatures in the tree. `format` is the readers' (a GIF by its first three letters);
// `programGif` holds for a GIF87a or GIF89a signature, a file the program's own header check
// and decoder read as the interactive program reads it.
inline constexpr size_t sniffBytes = 32;
struct PictureKind {
    pictures::Format format = pictures::Format::unknown;
    bool programGif = false;
};
PictureKind pictureKindOf(const uint8_t* bytes, size_t count);

// Where a picture comes from: a file by its path, or bytes in memory (path null).
struct PictureSource {
    const char* path = nullptr;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

// The picture into `conversion`, which make or restart has readied: a GIF through the header
// check (on its GIF87a form), the decoder, the capture and the matching of its colours (a file
// the decoder finds damaged is refused); any other picture through its reader, placed at the
// top left of a black screen or brought down to fit as the decoder brings down a GIF. The
// screen is placed as `placement` asks before it is captured.
LoadReport loadPicture(const PictureSource& source, Conversion& conversion,
                       const Placement& placement = {});
