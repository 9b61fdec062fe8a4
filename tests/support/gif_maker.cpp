/*
 * Encodes a described picture into GIF bytes in memory with giflib, then edits the finished bytes
 * for what the encoder was not asked to write. makeGif opens the encoder on a vector, gives it the
 * screen, one image and that image's lines, and closes it before touching the header. giflib
 * writes lines as they come, so an interlaced image must be fed in the order rowsInFileOrder
 * gives. A failed encoder call fails the running test but does not stop the encoding.
 */
#include "tests/support/gif_maker.h"

#include <algorithm>

#include <gif_lib.h>
#include <gtest/gtest.h>

namespace {

// giflib compares the returned count with the one it asked for, so the full count means success.
int writeToVector(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// A null table tells giflib there is none. GifMakeMapObject copies the colours and gives null
// unless their count is a power of two; the caller frees the map.
ColorMapObject* makeTable(const std::vector<Rgb>& table) {
    if (table.empty()) {
        return nullptr;
    }
    std::vector<GifColorType> colours;
    for (const Rgb& c : table) {
        colours.push_back(GifColorType{c.red, c.green, c.blue});
    }
    return GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}

void check(int result, const char* what) {
    EXPECT_NE(result, GIF_ERROR) << what;
}

} // namespace

std::vector<int> rowsInFileOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            rows.push_back(y);
        }
        return rows;
    }
    // The four interlace passes: a height of 10 gives 0 8, 4, 2 6, 1 3 5 7 9.
    for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = start; y < height; y += step) {
            rows.push_back(y);
        }
    }
    return rows;
}

std::vector<uint8_t> makeGif(const GifPicture& picture) {
    // giflib's encoder wants some table; a file meant to have none gets a stand-in that is cut
    // out afterwards.
    bool noTable = picture.globalTable.empty() && picture.localTable.empty();
    std::vector<Rgb> global = noTable ? std::vector<Rgb>(256, Rgb{0, 0, 0}) : picture.globalTable;
    std::vector<uint8_t> file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, writeToVector, &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "EGifOpen";
        return file;
    }
    EGifSetGifVersion(gif, true);
    ColorMapObject* globalMap = makeTable(global);
    ColorMapObject* localMap = makeTable(picture.localTable);
    int bits =
        std::max(globalMap ? globalMap->BitsPerPixel : 1, localMap ? localMap->BitsPerPixel : 1);
    check(EGifPutScreenDesc(gif, picture.screenWidth, picture.screenHeight, bits, 0, globalMap),
          "EGifPutScreenDesc");
    check(EGifPutImageDesc(gif, picture.left, picture.top, picture.width, picture.height,
                           picture.interlaced, localMap),
          "EGifPutImageDesc");
    std::vector<GifPixelType> line(static_cast<size_t>(picture.width));
    for (int y : rowsInFileOrder(picture.height, picture.interlaced)) {
        for (int x = 0; x < picture.width; ++x) {
            line[x] = static_cast<GifPixelType>(picture.pixel(x, y));
        }
        check(EGifPutLine(gif, line.data(), picture.width), "EGifPutLine");
    }
    // Closing writes the trailer, so the vector is complete only from here on.
    check(EGifCloseFile(gif, &error), "EGifCloseFile");
    GifFreeMapObject(globalMap);
    GifFreeMapObject(localMap);

    // The 6-byte signature and 7-byte screen descriptor put the aspect byte at 12, the flags at 10
    // and the table at 13.
    file[12] = static_cast<uint8_t>(picture.aspectByte);
    if (noTable) {
        // The top flag bit announces a global table; it has to go together with the 768 table
        // bytes.
        file[10] &= 0x7f;
        file.erase(file.begin() + 13, file.begin() + 13 + 3 * 256);
    }
    return file;
}

GifPicture screenPicture(const std::vector<std::array<int16_t, 3>>& levels,
                         std::function<int(int x, int y)> pixel) {
    GifPicture picture;
    picture.screenWidth = picture.width = 320;
    picture.screenHeight = picture.height = 200;
    for (const auto& c : levels)
        picture.globalTable.push_back({byteOfLevel(c[0]), byteOfLevel(c[1]), byteOfLevel(c[2])});
    picture.pixel = std::move(pixel);
    return picture;
}
