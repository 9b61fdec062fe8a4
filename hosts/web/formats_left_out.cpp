// The readers this build leaves out. JPEG, WebP, BMP and TIFF have no library built for
// emscripten here: the page decodes them in the browser and hands their pixels on as a PNG
// (hosts/web/page.html), so a file of theirs that reaches the readers is one the browser could
// not decode either. The GIF for the interactive program (convert --to-gif) needs libimagequant,
// which the page does without.
#include "pictures/input.h"
#include "pictures/to_gif.h"

namespace pictures {

Fault readJpeg(Input&, RowSink&) {
    return Fault::unsupported;
}
Fault readWebp(Input&, RowSink&) {
    return Fault::unsupported;
}
Fault readBmp(Input&, RowSink&) {
    return Fault::unsupported;
}
Fault readTiff(Input&, RowSink&) {
    return Fault::unsupported;
}
Fault makeInteractiveGif(const char*, std::vector<uint8_t>&) {
    return Fault::unsupported;
}

} // namespace pictures
