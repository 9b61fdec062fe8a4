// libFuzzer harness for the decoder behind readgif: any bytes, as a whole GIF file in memory.
#include <cstddef>
#include <cstdint>

#include "readgif/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static readgif::Screen screen;
    readgif::decodeMemory(data, size, screen);
    return 0;
}
