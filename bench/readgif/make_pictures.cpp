// readgif_bench_pictures gradients DIR: writes 256-colour gradients with a little noise (LZW
// data neither trivial nor noise) into DIR unless they are there.
// readgif_bench_pictures mirror IN.GIF OUT.GIF WIDTH HEIGHT: writes IN's first image enlarged
// to WIDTH x HEIGHT by mirroring it over its right and bottom edges, again and again: a
// photograph-like picture larger than ImageMagick makes within its memory limits.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace {

int pixel(int x, int y, int width, int height) {
    uint32_t hash = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    hash ^= hash >> 13;
    hash *= 0x5bd1e995u;
    hash ^= hash >> 15;
    int gradient = (x * 255 / width + y * 255 / height) / 2;
    return (gradient + static_cast<int>(hash & 7)) & 255;
}

// Writes a one-image GIF whose row y is made by row(y, line).
template <typename MakeRow>
bool writeGif(const std::filesystem::path& path, int width, int height, ColorMapObject* table,
              MakeRow row) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) {
        return false;
    }
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, table) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; y < height && ok; ++y) {
        row(y, line.data());
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

bool writeGradient(const std::filesystem::path& path, int width, int height) {
    std::array<GifColorType, 256> colours;
    for (int i = 0; i < 256; ++i) {
        colours[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                                  static_cast<GifByteType>(i * 3 & 255)};
    }
    ColorMapObject* table = GifMakeMapObject(256, colours.data());
    bool ok = writeGif(path, width, height, table, [&](int y, GifPixelType* line) {
        for (int x = 0; x < width; ++x) {
            line[x] = static_cast<GifPixelType>(pixel(x, y, width, height));
        }
    });
    GifFreeMapObject(table);
    return ok;
}

// Position i of a line that runs forwards then backwards over size positions.
int mirrored(int i, int size) {
    int folded = i % (2 * size);
    return folded < size ? folded : 2 * size - 1 - folded;
}

bool writeMirrored(const char* from, const std::filesystem::path& path, int width, int height) {
    int error = 0;
    GifFileType* source = DGifOpenFileName(from, &error);
    if (source == nullptr || DGifSlurp(source) == GIF_ERROR || source->ImageCount < 1) {
        return false;
    }
    const SavedImage& image = source->SavedImages[0];
    int sourceWidth = image.ImageDesc.Width;
    int sourceHeight = image.ImageDesc.Height;
    ColorMapObject* table =
        image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : source->SColorMap;
    bool ok =
        table != nullptr && writeGif(path, width, height, table, [&](int y, GifPixelType* line) {
            const GifByteType* sourceRow =
                image.RasterBits + size_t(mirrored(y, sourceHeight)) * sourceWidth;
            for (int x = 0; x < width; ++x) {
                line[x] = sourceRow[mirrored(x, sourceWidth)];
            }
        });
    DGifCloseFile(source, &error);
    return ok;
}

// Written aside and renamed, so that an interrupted run leaves no half picture.
template <typename Write> bool writeAside(const std::filesystem::path& path, Write write) {
    std::printf("making %s\n", path.c_str());
    std::fflush(stdout);
    std::filesystem::path part = path.string() + ".part";
    if (!write(part)) {
        std::fprintf(stderr, "cannot write %s\n", part.c_str());
        std::filesystem::remove(part);
        return false;
    }
    std::filesystem::rename(part, path);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "mirror" && argc == 6) {
        const char* from = argv[2];
        int width = std::atoi(argv[4]);
        int height = std::atoi(argv[5]);
        return writeAside(argv[3],
                          [&](const std::filesystem::path& part) {
                              return writeMirrored(from, part, width, height);
                          })
                   ? 0
                   : 1;
    }
    if (mode != "gradients" || argc != 3) {
        std::fputs("Usage: readgif_bench_pictures gradients DIR\n"
                   "       readgif_bench_pictures mirror IN.GIF OUT.GIF WIDTH HEIGHT\n",
                   stderr);
        return 2;
    }
    std::filesystem::path dir = argv[2];
    std::filesystem::create_directories(dir);
    const std::array<std::array<int, 2>, 3> sizes = {{{320, 200}, {1920, 1080}, {8000, 8000}}};
    for (auto [width, height] : sizes) {
        std::filesystem::path path =
            dir / ("gradient-" + std::to_string(width) + "x" + std::to_string(height) + ".gif");
        if (!std::filesystem::exists(path) &&
            !writeAside(path, [&](const std::filesystem::path& part) {
                return writeGradient(part, width, height);
            })) {
            return 1;
        }
    }
    return 0;
}
