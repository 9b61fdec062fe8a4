// readgif_bench_pictures DIR: writes the benchmark's pictures into DIR unless they are there:
// a 256-colour gradient with a little noise, so that the LZW data is neither trivial nor noise.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace {

int pixel(int x, int y, int width, int height) {
    std::uint32_t hash =
        static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    hash ^= hash >> 13;
    hash *= 0x5bd1e995u;
    hash ^= hash >> 15;
    int gradient = (x * 255 / width + y * 255 / height) / 2;
    return (gradient + static_cast<int>(hash & 7)) & 255;
}

bool writePicture(const std::filesystem::path& path, int width, int height) {
    std::array<GifColorType, 256> colours;
    for (int i = 0; i < 256; ++i) {
        colours[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                                  static_cast<GifByteType>(i * 3 & 255)};
    }
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) {
        return false;
    }
    ColorMapObject* table = GifMakeMapObject(256, colours.data());
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, table) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height && ok; ++y) {
        for (int x = 0; x < width; ++x) {
            line[x] = static_cast<GifPixelType>(pixel(x, y, width, height));
        }
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(table);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: readgif_bench_pictures DIR\n", stderr);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::array<std::array<int, 2>, 3> sizes = {{{320, 200}, {1920, 1080}, {8000, 8000}}};
    for (auto [width, height] : sizes) {
        std::filesystem::path path =
            dir / ("bench-" + std::to_string(width) + "x" + std::to_string(height) + ".gif");
        if (std::filesystem::exists(path)) {
            continue;
        }
        std::printf("making %s\n", path.c_str());
        std::fflush(stdout);
        // Written aside and renamed, so that an interrupted run leaves no half picture.
        std::filesystem::path part = path.string() + ".part";
        if (!writePicture(part, width, height)) {
            std::fprintf(stderr, "cannot write %s\n", part.c_str());
            std::filesystem::remove(part);
            return 1;
        }
        std::filesystem::rename(part, path);
    }
    return 0;
}
