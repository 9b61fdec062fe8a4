// gif_bare_decode FILE.GIF: giflib decoding the first image row by row and nothing else, the
// floor that readgif's time and memory are measured against.
#include <array>

#include <gif_lib.h>

// Skips records up to the first image, decodes its rows over one another in a single buffer and
// stops there. The status is 0 once every row has decoded, 1 for a failure or no image.
int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    int error = 0;
    GifFileType* gif = DGifOpenFileName(argv[1], &error);
    if (gif == nullptr) {
        return 1;
    }
    // A GIF's width is a 16-bit number, at most 65535, so any row fits.
    static std::array<GifPixelType, 65536> line;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    int status = 1;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                break;
            }
            // An extension's blocks must be read through to the null that ends them before the
            // next record can be found.
            while (block != nullptr && DGifGetExtensionNext(gif, &block) == GIF_OK) {
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_OK) {
                status = 0;
                for (int row = 0; row < gif->Image.Height && status == 0; ++row) {
                    status = DGifGetLine(gif, line.data(), gif->Image.Width) == GIF_OK ? 0 : 1;
                }
            }
            break;
        }
    }
    DGifCloseFile(gif, &error);
    return status;
}
