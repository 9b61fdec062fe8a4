#include "pictures/to_gif.h"

#include <algorithm>
#include <unordered_map>

#include <gif_lib.h>
#include <libimagequant.h>
#ifdef _OPENMP
#include <omp.h>
#endif

namespace pictures {
namespace {

// libimagequant's speed, 1 (slowest) to 10: at 8 a 640 x 448 photograph takes a quarter of the
// time of the default, 4, and its colours stay as close to the picture's (7.0 against 6.9 of
// 255 from the average of each pixel's area, on a plasma fractal with noise).
constexpr int quantizerSpeed = 8;

// The picture at its written size: indices into table, or RGB (3 bytes a pixel).
struct Fitted {
    int width = 0;
    int height = 0;
    bool indexed = false;
    int colourCount = 0;
    std::array<Colour, 256> table{};
    std::vector<uint8_t> pixels;
};

// Takes the rows as they come and keeps them at the written size, averaging each written
// pixel over its band of columns and rows; only one written row's sums are held.
class Fitter : public RowSink {
  public:
    Fitted fitted;

    // Lets the reader deliver a smaller picture and so decode less; readWebp halves its picture as
    // far as this size allows.
    Size wantedSize(Size fileSize) override { return interactiveSize(fileSize); }

    bool begin(const PictureInfo& info) override {
        Size size = interactiveSize({info.fileWidth, info.fileHeight});
        fitted.width = std::min(size.width, info.width);
        fitted.height = std::min(size.height, info.height);
        source = info;
        resampling = fitted.width != info.width || fitted.height != info.height;
        fitted.indexed = info.colourCount > 0;
        fitted.colourCount = info.colourCount;
        fitted.table = info.colours;
        size_t channels = fitted.indexed && !resampling ? 1 : 3;
        fitted.pixels.reserve(size_t(fitted.width) * size_t(fitted.height) * channels);
        if (resampling) {
            band.resize(size_t(info.width));
            bandColumns.assign(size_t(fitted.width), 0);
            for (int x = 0; x < info.width; ++x) {
                band[x] = int(int64_t(x) * fitted.width / info.width);
                ++bandColumns[band[x]];
            }
            sums.assign(size_t(fitted.width) * 3, 0);
        }
        return true;
    }

    bool row(int y, const uint8_t* pixels) override {
        if (!resampling) {
            size_t bytes = size_t(source.width) * (fitted.indexed ? 1 : 3);
            fitted.pixels.insert(fitted.pixels.end(), pixels, pixels + bytes);
            return true;
        }
        for (int x = 0; x < source.width; ++x) {
            Colour c = source.colourCount > 0
                           ? source.colours[pixels[x]]
                           : Colour{pixels[3 * x], pixels[3 * x + 1], pixels[3 * x + 2]};
            uint64_t* sum = &sums[3 * size_t(band[x])];
            sum[0] += c.red;
            sum[1] += c.green;
            sum[2] += c.blue;
        }
        ++bandRows;
        int writtenRow = int(int64_t(y) * fitted.height / source.height);
        int nextRow = int(int64_t(y + 1) * fitted.height / source.height);
        if (nextRow != writtenRow || y + 1 == source.height) {
            emitRow();
        }
        return true;
    }

    // For an indexed picture that was fitted: each averaged colour to its nearest entry.
    void mapToTable() {
        if (!fitted.indexed || !resampling) {
            return;
        }
        std::vector<uint8_t> indices(size_t(fitted.width) * size_t(fitted.height));
        std::unordered_map<uint32_t, uint8_t> known;
        for (size_t i = 0; i < indices.size(); ++i) {
            const uint8_t* p = &fitted.pixels[3 * i];
            uint32_t key = uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
            auto found = known.find(key);
            if (found == known.end()) {
                found = known.emplace(key, nearestEntry(p)).first;
            }
            indices[i] = found->second;
        }
        fitted.pixels = std::move(indices);
    }

  private:
    PictureInfo source;
    bool resampling = false;
    std::vector<int> band;        // the written column of each column read
    std::vector<int> bandColumns; // the columns read into each written column
    std::vector<uint64_t> sums;
    // Rows summed since the last emitRow; with bandColumns it gives the number of pixels behind
    // each sum.
    int bandRows = 0;

    void emitRow() {
        for (int x = 0; x < fitted.width; ++x) {
            uint64_t count = uint64_t(bandColumns[x]) * uint64_t(bandRows);
            for (int k = 0; k < 3; ++k) {
                uint64_t& sum = sums[3 * size_t(x) + size_t(k)];
                fitted.pixels.push_back(uint8_t(count > 0 ? (sum + count / 2) / count : 0));
                sum = 0;
            }
        }
        bandRows = 0;
    }

    uint8_t nearestEntry(const uint8_t* rgb) const {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < fitted.colourCount; ++i) {
            const Colour& c = fitted.table[i];
            long dr = long(c.red) - rgb[0], dg = long(c.green) - rgb[1], db = long(c.blue) - rgb[2];
            long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return uint8_t(best);
    }
};

// RGB pixels of at most 256 distinct colours as a table of them, in the order they first
// appear; false when there are more.
bool tableOfDistinctColours(Fitted& fitted) {
    std::unordered_map<uint32_t, uint8_t> index;
    size_t count = size_t(fitted.width) * size_t(fitted.height);
    std::vector<uint8_t> indices(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &fitted.pixels[3 * i];
        uint32_t key = uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
        auto found = index.find(key);
        if (found == index.end()) {
            if (index.size() == 256) {
                return false;
            }
            uint8_t next = uint8_t(index.size());
            fitted.table[next] = {p[0], p[1], p[2]};
            found = index.emplace(key, next).first;
        }
        indices[i] = found->second;
    }
    fitted.colourCount = int(index.size());
    fitted.pixels = std::move(indices);
    fitted.indexed = true;
    return true;
}

// Frees libimagequant's objects on each way out of quantize, in the reverse of the order they are
// made in.
struct Quantizer {
    liq_attr* attributes = liq_attr_create();
    liq_image* image = nullptr;
    liq_result* result = nullptr;
    ~Quantizer() {
        if (result != nullptr) {
            liq_result_destroy(result);
        }
        if (image != nullptr) {
            liq_image_destroy(image);
        }
        if (attributes != nullptr) {
            liq_attr_destroy(attributes);
        }
    }
};

// 256 colours chosen by libimagequant, the pixels remapped to them with its dithering.
Fault quantize(Fitted& fitted) {
    size_t count = size_t(fitted.width) * size_t(fitted.height);
    std::vector<uint8_t> rgba(count * 4);
    for (size_t i = 0; i < count; ++i) {
        std::copy_n(&fitted.pixels[3 * i], 3, &rgba[4 * i]);
        rgba[4 * i + 3] = 255;
    }
    Quantizer quantizer;
    // libimagequant runs its loops through OpenMP. The picture is small and a batch runs its
    // pictures in processes of their own: one thread is faster, and on a busy machine its
    // threads would wait spinning for each other (seven times slower, measured). A build
    // without OpenMP (the WebAssembly one) runs them in one thread anyway.
#ifdef _OPENMP
    omp_set_num_threads(1);
#endif
    if (quantizer.attributes == nullptr ||
        liq_set_max_colors(quantizer.attributes, 256) != LIQ_OK ||
        liq_set_speed(quantizer.attributes, quantizerSpeed) != LIQ_OK) {
        return Fault::noMemory;
    }
    quantizer.image =
        liq_image_create_rgba(quantizer.attributes, rgba.data(), fitted.width, fitted.height, 0);
    // Black among the colours chosen, for the screen around the picture (blackFirst).
    if (quantizer.image == nullptr ||
        liq_image_add_fixed_color(quantizer.image, liq_color{0, 0, 0, 255}) != LIQ_OK ||
        liq_image_quantize(quantizer.image, quantizer.attributes, &quantizer.result) != LIQ_OK) {
        return Fault::noMemory;
    }
    std::vector<uint8_t> indices(count);
    if (liq_write_remapped_image(quantizer.result, quantizer.image, indices.data(), count) !=
        LIQ_OK) {
        return Fault::noMemory;
    }
    const liq_palette* palette = liq_get_palette(quantizer.result);
    fitted.colourCount = int(std::min(palette->count, 256u));
    for (int i = 0; i < fitted.colourCount; ++i) {
        const liq_color& c = palette->entries[i];
        fitted.table[i] = {c.r, c.g, c.b};
    }
    fitted.pixels = std::move(indices);
    fitted.indexed = true;
    return Fault::none;
}

// The interactive program shows the table's first colour wherever the picture does not reach:
// the screen below or beside a picture of another shape than 4:3. Black there frames the
// picture as a screen's black frames any, so a table made here puts black first: the
// picture's own black where it has one, else a black added where there is room, else the
// darkest of its 256 colours. The pixels keep their colours.
void blackFirst(Fitted& fitted) {
    auto brightness = [](const Colour& c) { return int(c.red) + c.green + c.blue; };
    int darkest = 0;
    for (int i = 1; i < fitted.colourCount; ++i) {
        if (brightness(fitted.table[i]) < brightness(fitted.table[darkest])) {
            darkest = i;
        }
    }
    if (brightness(fitted.table[darkest]) > 0 && fitted.colourCount < 256) {
        darkest = fitted.colourCount++;
        fitted.table[darkest] = {0, 0, 0};
    }
    if (darkest == 0) {
        return;
    }
    std::swap(fitted.table[0], fitted.table[darkest]);
    for (uint8_t& index : fitted.pixels) {
        if (index == 0) {
            index = uint8_t(darkest);
        } else if (index == darkest) {
            index = 0;
        }
    }
}

int writeBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// Cleans up when encode leaves early. On the normal way out encode has already taken gif back, so
// only the table is left to free.
struct Encoder {
    GifFileType* gif = nullptr;
    ColorMapObject* table = nullptr;
    ~Encoder() {
        if (gif != nullptr) {
            int error = 0;
            EGifCloseFile(gif, &error);
        }
        GifFreeMapObject(table);
    }
};

Fault encode(const Fitted& fitted, std::vector<uint8_t>& out) {
    int entries = 2;
    while (entries < fitted.colourCount) {
        entries *= 2;
    }
    Encoder encoder;
    encoder.table = GifMakeMapObject(entries, nullptr);
    if (encoder.table == nullptr) {
        return Fault::noMemory;
    }
    for (int i = 0; i < entries; ++i) {
        const Colour& c = fitted.table[i < fitted.colourCount ? i : 0];
        encoder.table->Colors[i] = {c.red, c.green, c.blue};
    }
    int error = 0;
    encoder.gif = EGifOpen(&out, writeBytes, &error);
    if (encoder.gif == nullptr) {
        return Fault::noMemory;
    }
    EGifSetGifVersion(encoder.gif, false);
    if (EGifPutScreenDesc(encoder.gif, fitted.width, fitted.height, 8, 0, encoder.table) ==
            GIF_ERROR ||
        EGifPutImageDesc(encoder.gif, 0, 0, fitted.width, fitted.height, false, nullptr) ==
            GIF_ERROR) {
        return Fault::noMemory;
    }
    std::vector<GifPixelType> line(size_t(fitted.width));
    for (int y = 0; y < fitted.height; ++y) {
        std::copy_n(&fitted.pixels[size_t(y) * size_t(fitted.width)], fitted.width, line.begin());
        if (EGifPutLine(encoder.gif, line.data(), fitted.width) == GIF_ERROR) {
            return Fault::noMemory;
        }
    }
    GifFileType* gif = encoder.gif;
    encoder.gif = nullptr;
    return EGifCloseFile(gif, &error) == GIF_ERROR ? Fault::noMemory : Fault::none;
}

Fault finish(Fault read, Fitter& fitter, std::vector<uint8_t>& gif) {
    gif.clear();
    Fitted& fitted = fitter.fitted;
    if (read == Fault::none && fitted.width == 0) {
        read = Fault::damaged;
    }
    if (read != Fault::none) {
        return read;
    }
    fitter.mapToTable();
    // A picture stored with its own table keeps it as it is.
    if (!fitted.indexed) {
        if (!tableOfDistinctColours(fitted)) {
            if (Fault fault = quantize(fitted); fault != Fault::none) {
                return fault;
            }
        }
        blackFirst(fitted);
    }
    Fault fault = encode(fitted, gif);
    if (fault != Fault::none) {
        gif.clear();
    }
    return fault;
}

} // namespace

Size interactiveSize(Size picture) {
    int64_t w = std::max(picture.width, 1), h = std::max(picture.height, 1);
    if (w <= interactiveWidth && h <= interactiveHeight) {
        return {int(w), int(h)};
    }
    if (w * interactiveHeight >= h * interactiveWidth) {
        int64_t height = (h * interactiveWidth + w / 2) / w;
        return {interactiveWidth, int(std::clamp<int64_t>(height, 1, interactiveHeight))};
    }
    int64_t width = (w * interactiveHeight + h / 2) / h;
    return {int(std::clamp<int64_t>(width, 1, interactiveWidth)), interactiveHeight};
}

Fault makeInteractiveGif(const char* path, std::vector<uint8_t>& gif) {
    Fitter fitter;
    return finish(readPicture(path, fitter), fitter, gif);
}

Fault makeInteractiveGifMemory(const uint8_t* data, size_t size, std::vector<uint8_t>& gif) {
    Fitter fitter;
    return finish(readPictureMemory(data, size, fitter), fitter, gif);
}

} // namespace pictures
