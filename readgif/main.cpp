// readgif FILE.GIF > SCREEN: writes the 64,000 colour indices of the 320 x 200 screen with the
// picture's first image drawn on it, and a one-line message on standard error when the file is
// damaged (exit status 1; the rows finished are still written).
#include <cstdio>

#include "readgif/decode.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: readgif FILE.GIF > SCREEN\n", stderr);
        return 2;
    }
    static readgif::Screen screen;
    readgif::Fault fault = readgif::decodeFile(argv[1], screen);
    bool written = std::fwrite(screen.data(), 1, screen.size(), stdout) == screen.size() &&
                   std::fflush(stdout) == 0;
    if (fault != readgif::Fault::none) {
        std::fprintf(stderr, "%s\n", readgif::faultText(fault));
    }
    if (!written) {
        std::fputs("Cannot write the screen\n", stderr);
    }
    return fault == readgif::Fault::none && written ? 0 : 1;
}
