// The functions of SDL and libtiff that the BMP and TIFF readers look up by name, where they are
// linked into the program rather than loaded (the WebAssembly build has no shared objects).
#include <SDL.h>
#include <tiffio.h>

#include <cstring>

#include "pictures/library.h"

namespace pictures {
namespace {

struct Linked {
    const char* name;
    void* function;
};

#define TG_LINKED(name)                                                                            \
    { #name, reinterpret_cast < void*>(&name) }
const Linked linked[] = {
    TG_LINKED(SDL_RWFromFP),
    TG_LINKED(SDL_RWFromConstMem),
    TG_LINKED(SDL_LoadBMP_RW),
    TG_LINKED(SDL_ConvertSurfaceFormat),
    TG_LINKED(SDL_FreeSurface),
    TG_LINKED(TIFFSetErrorHandler),
    TG_LINKED(TIFFSetWarningHandler),
    TG_LINKED(TIFFOpenOptionsAlloc),
    TG_LINKED(TIFFOpenOptionsFree),
    TG_LINKED(TIFFOpenOptionsSetErrorHandlerExtR),
    TG_LINKED(TIFFOpenOptionsSetWarningHandlerExtR),
    TG_LINKED(TIFFOpenOptionsSetMaxSingleMemAlloc),
    TG_LINKED(TIFFClientOpenExt),
    TG_LINKED(TIFFClose),
    TG_LINKED(TIFFGetField),
    TG_LINKED(TIFFGetFieldDefaulted),
    TG_LINKED(TIFFIsTiled),
    TG_LINKED(TIFFStripSize64),
    TG_LINKED(TIFFTileSize64),
    TG_LINKED(TIFFRGBAImageOK),
    TG_LINKED(TIFFRGBAImageBegin),
    TG_LINKED(TIFFRGBAImageGet),
    TG_LINKED(TIFFRGBAImageEnd),
};
#undef TG_LINKED

} // namespace

void* linkedFunction(const char* name) {
    for (const Linked& entry : linked) {
        if (std::strcmp(entry.name, name) == 0) {
            return entry.function;
        }
    }
    return nullptr;
}

} // namespace pictures
