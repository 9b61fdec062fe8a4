// The JPEG, through libjpeg-turbo: any bytes as a whole file, read whole and stopped early.
#include "fuzz/picture_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzReader(pictures::readJpeg, data, size);
    return 0;
}
