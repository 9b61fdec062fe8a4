// The GIF as a screen to write anew, through giflib: any bytes as a whole file, read whole and
// stopped early.
#include "fuzz/picture_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzReader(pictures::readGif, data, size);
    return 0;
}
