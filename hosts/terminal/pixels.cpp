/*
 * Scales the machine's 320 x 200 graphics screen up to a terminal's pixel size and turns it into
 * sixel or kitty bytes. A box from placePixels fixes the scale and the cells covered; paint
 * renders into `now`, compares that with `shown`, the picture last sent, and appends bytes only
 * for a difference. An empty `shown` forces a full picture on the next paint.
 */
#include "hosts/terminal/pixels.h"

#include "platform/machine/render.h"

#include <algorithm>
#include <memory>

namespace {

void number(std::string& out, int n) {
    out += std::to_string(n);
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
    // With 8 x 16 cells, 100 columns and 30 rows give min(800 / 320, 464 / 200) = 2.
    int scale = std::min(columns * cellWidth / frameWidth, (rows - 1) * cellHeight / frameHeight);
    if (scale < 1)
        return box;
    box.scale = scale;
    box.cellHeight = cellHeight;
    box.width = frameWidth * scale;
    box.height = frameHeight * scale;
    // Rounded up, so a partly covered cell counts: 400 pixels in cells of 16 take 25 lines, in
    // cells of 18 take 23.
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
        // The rendered image has two pixels for one of the screen's in both directions, hence the
        // 2: at scale 3, rows 0 to 3 read image rows 0, 0, 1 and 2.
        const uint32_t* from = &(*image)[size_t(y * 2 / box.scale) * displayWidth];
        uint32_t* to = &pixels[size_t(y) * box.width];
        for (int x = 0; x < box.width; ++x)
            to[x] = from[x * 2 / box.scale];
    }
}

void PixelPainter::paint(const Machine& m, const PixelBox& box, std::string& out) {
    pixelPicture(m, box, now);
    bool whole = !(box == shownBox) || shown.size() != now.size();
    if (!whole && now == shown)
        return;
    if (protocol == PixelProtocol::kitty) {
        moveTo(out, box.cells.top, box.cells.left);
        out += kittyImage(now, box.width, box.height);
    } else {
        // Only the lines of cells that changed, from the first to the last.
        int cellHeight = box.cellHeight;
        int first = 0, last = box.cells.height - 1;
        if (!whole) {
            auto lineChanged = [&](int line) {
                size_t from = size_t(line) * cellHeight * box.width;
                // The last line of cells may reach below the picture, so its end is cut to the
                // buffer.
                size_t to = std::min(now.size(), from + size_t(cellHeight) * box.width);
                return !std::equal(now.begin() + ptrdiff_t(from), now.begin() + ptrdiff_t(to),
                                   shown.begin() + ptrdiff_t(from));
            };
            // Neither search needs a bound: the pictures differ here, and the lines of cells cover
            // all their rows.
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
    if (protocol == PixelProtocol::kitty && !shown.empty())
        out += "\x1b_Ga=d,d=i,i=1,q=2\x1b\\";
    shown.clear();
}
