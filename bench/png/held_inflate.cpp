// libpng's inflate in this benchmark. libpng reads the next IDAT as soon as all the input it
// gave is taken, as zlib allows (zlib takes input only as far as the output needs it); ISA-L
// takes all of it at once and holds what it decoded beyond the output. So libpng's calls come
// here first: the last byte is held back until the output has room left without it, and input
// left over then still means output still to come.
#include <zlib.h>

extern "C" {

// The program's ISA-L layer (pictures/inflate.cpp), by its prefixed name.
int z_inflate(z_streamp stream, int flush);

int heldBackInflate(z_streamp stream, int flush) {
    if (stream->avail_in <= 1) {
        return z_inflate(stream, flush);
    }
    uInt outBefore = stream->avail_out;
    stream->avail_in -= 1;
    int result = z_inflate(stream, flush);
    stream->avail_in += 1;
    if ((result == Z_OK || result == Z_BUF_ERROR) && stream->avail_in == 1 &&
        stream->avail_out > 0) {
        result = z_inflate(stream, flush);
    }
    if (result == Z_BUF_ERROR && stream->avail_out != outBefore) {
        return Z_OK;
    }
    return result;
}

} // extern "C"
