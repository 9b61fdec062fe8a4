#include "hosts/terminal/pixels.h"

#include "platform/machine/render.h"

#include <algorithm>
#include <map>
#include <memory>
#include <zlib.h>

namespace {

void number(std::string& out, int n) {
    out += std::to_string(n);
}

// A sixel colour level is a percentage.
int percent(uint32_t level) {
    return int((level * 100 + 127) / 255);
}

// One run of the same sixel character, shortened with the repeat introducer when it pays.
void run(std::string& out, char c, int count) {
    if (count >= 4) {
        out += '!';
        number(out, count);
        out += c;
    } else {
        out.append(size_t(count), c);
    }
}

const char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const uint8_t* data, size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        uint32_t n = uint32_t(data[i]) << 16;
        if (i + 1 < size)
            n |= uint32_t(data[i + 1]) << 8;
        if (i + 2 < size)
            n |= data[i + 2];
        out += base64Digits[n >> 18 & 63];
        out += base64Digits[n >> 12 & 63];
        out += i + 1 < size ? base64Digits[n >> 6 & 63] : '=';
        out += i + 2 < size ? base64Digits[n & 63] : '=';
    }
    return out;
}

void moveTo(std::string& out, int row, int column) {
    out += "\x1b[";
    number(out, row + 1);
    out += ';';
    number(out, column + 1);
    out += 'H';
}

} // namespace

PixelBox placePixels(int columns, int rows, int cellWidth, int cellHeight) {
    PixelBox box;
    if (cellWidth <= 0 || cellHeight <= 0 || rows < 2)
        return box;
    int scale = std::min(columns * cellWidth / frameWidth, (rows - 1) * cellHeight / frameHeight);
    if (scale < 1)
        return box;
    box.scale = scale;
    box.cellHeight = cellHeight;
    box.width = frameWidth * scale;
    box.height = frameHeight * scale;
    int cellsAcross = (box.width + cellWidth - 1) / cellWidth;
    int cellsDown = (box.height + cellHeight - 1) / cellHeight;
    box.cells = {(columns - cellsAcross) / 2, (rows - 1 - cellsDown) / 2, cellsAcross, cellsDown};
    return box;
}

void pixelPicture(const Machine& m, const PixelBox& box, std::vector<uint32_t>& pixels) {
    static auto image = std::make_unique<DisplayImage>();
    renderDisplay(m, *image, {false, true});
    pixels.resize(size_t(box.width) * box.height);
    for (int y = 0; y < box.height; ++y) {
        const uint32_t* from = &(*image)[size_t(y * 2 / box.scale) * displayWidth];
        uint32_t* to = &pixels[size_t(y) * box.width];
        for (int x = 0; x < box.width; ++x)
            to[x] = from[x * 2 / box.scale];
    }
}

std::string sixelImage(const std::vector<uint32_t>& pixels, int width, int firstRow, int endRow) {
    // The colour registers: one for each colour the rows hold (the picture has at most the
    // 256 of the palette and the pointer's two; past 256 the last ones share a register).
    std::map<uint32_t, int> registers;
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = 0; x < width; ++x)
            registers.emplace(pixels[size_t(y) * width + x], 0);
    }
    std::string out = "\x1bP0;1;0q\"1;1;";
    number(out, width);
    out += ';';
    number(out, endRow - firstRow);
    int next = 0;
    for (auto& [colour, index] : registers) {
        index = std::min(next++, 255);
        if (index < next - 1)
            continue;
        out += '#';
        number(out, index);
        out += ";2;";
        number(out, percent(colour >> 16 & 255));
        out += ';';
        number(out, percent(colour >> 8 & 255));
        out += ';';
        number(out, percent(colour & 255));
    }
    std::vector<uint8_t> bits(static_cast<size_t>(width));
    std::vector<int> colourAt(static_cast<size_t>(width) * 6);
    for (int band = firstRow; band < endRow; band += 6) {
        int bandRows = std::min(6, endRow - band);
        std::map<int, bool> used;
        for (int k = 0; k < bandRows; ++k) {
            for (int x = 0; x < width; ++x) {
                int index = registers[pixels[size_t(band + k) * width + x]];
                colourAt[size_t(k) * width + x] = index;
                used[index] = true;
            }
        }
        bool first = true;
        for (auto& [index, unused] : used) {
            (void)unused;
            if (!first)
                out += '$'; // back to the start of the band for the next colour
            first = false;
            out += '#';
            number(out, index);
            int end = 0;
            for (int x = 0; x < width; ++x) {
                uint8_t b = 0;
                for (int k = 0; k < bandRows; ++k)
                    b |= uint8_t((colourAt[size_t(k) * width + x] == index) << k);
                bits[size_t(x)] = b;
                if (b)
                    end = x + 1;
            }
            for (int x = 0; x < end;) {
                int y = x;
                while (y < end && bits[size_t(y)] == bits[size_t(x)])
                    ++y;
                run(out, char(63 + bits[size_t(x)]), y - x);
                x = y;
            }
        }
        out += '-';
    }
    out += "\x1b\\";
    return out;
}

std::string kittyImage(const std::vector<uint32_t>& pixels, int width, int height) {
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    uLongf packedSize = compressBound(uLong(rgb.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, rgb.data(), uLong(rgb.size()), 1);
    std::string payload = base64(packed.data(), packedSize);
    // Image 1, placement 1 replaced each time; no answers, and the cursor stays.
    std::string out;
    constexpr size_t chunk = 4096;
    for (size_t at = 0; at < payload.size() || at == 0; at += chunk) {
        bool more = at + chunk < payload.size();
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,f=24,o=z,i=1,p=1,q=2,C=1,s=";
            number(out, width);
            out += ",v=";
            number(out, height);
            out += ',';
        }
        out += more ? "m=1;" : "m=0;";
        out.append(payload, at, chunk);
        out += "\x1b\\";
    }
    return out;
}

void PixelPainter::paint(const Machine& m, const PixelBox& box, std::string& out) {
    pixelPicture(m, box, now);
    bool whole = !(box == shownBox) || shown.size() != now.size();
    if (!whole && now == shown)
        return;
    if (protocol == PixelProtocol::Kitty) {
        moveTo(out, box.cells.top, box.cells.left);
        out += kittyImage(now, box.width, box.height);
    } else {
        // Only the lines of cells that changed, from the first to the last.
        int cellHeight = box.cellHeight;
        int first = 0, last = box.cells.height - 1;
        if (!whole) {
            auto lineChanged = [&](int line) {
                size_t from = size_t(line) * cellHeight * box.width;
                size_t to = std::min(now.size(), from + size_t(cellHeight) * box.width);
                return !std::equal(now.begin() + std::ptrdiff_t(from),
                                   now.begin() + std::ptrdiff_t(to),
                                   shown.begin() + std::ptrdiff_t(from));
            };
            while (!lineChanged(first))
                ++first;
            while (!lineChanged(last))
                --last;
        }
        moveTo(out, box.cells.top + first, box.cells.left);
        out += sixelImage(now, box.width, first * cellHeight,
                          std::min(box.height, (last + 1) * cellHeight));
    }
    shown = now;
    shownBox = box;
}

void PixelPainter::remove(std::string& out) {
    if (protocol == PixelProtocol::Kitty && !shown.empty())
        out += "\x1b_Ga=d,d=i,i=1,q=2\x1b\\";
    shown.clear();
}
