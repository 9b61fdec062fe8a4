// The machine's display as terminal cells.
#include "ground/cp437.h"
#include "hosts/terminal/screen.h"
#include "platform/machine/render.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char32_t upperHalfBlock = 0x2580;

// A cell of one colour is a blank on that background; otherwise the upper half block in the
// top colour over the bottom one.
Cell halfBlocks(uint32_t top, uint32_t bottom) {
    if (top == bottom)
        return {U' ', top, top};
    return {upperHalfBlock, top, bottom};
}

void composeText(const Video& v, const CellBox& box, CellScreen& screen) {
    for (int r = 0; r < textRows; ++r) {
        for (int c = 0; c < textColumns; ++c) {
            int row = box.top + r, column = box.left + c;
            if (row < 0 || row >= screen.rows || column >= screen.columns)
                continue;
            const TextCell& cell = v.cell(r + 1, c + 1);
            uint32_t fg = vgaColour(cell.attribute);
            uint32_t bg = vgaColour(cell.attribute >> 4 & 7);
            char32_t glyph = cp437Unicode[cell.character];
            if (glyph == U' ' || glyph == 0x00A0)
                screen.at(row, column) = {U' ', bg, bg};
            else
                screen.at(row, column) = {glyph, fg, bg};
        }
    }
    int row = box.top + v.cursorRow - 1, column = box.left + v.cursorColumn - 1;
    screen.cursorVisible =
        v.cursorVisible && row >= 0 && row < screen.rows && column < screen.columns;
    screen.cursorRow = row;
    screen.cursorColumn = column;
}

struct PixelSpan {
    int first, end; // [first, end) of the 640 x 400 picture
};
PixelSpan span(int index, int count, int size) {
    int first = index * size / count;
    int end = std::max(first + 1, (index + 1) * size / count);
    return {first, std::min(end, size)};
}

uint32_t average(const DisplayImage& image, PixelSpan xs, PixelSpan ys) {
    uint32_t r = 0, g = 0, b = 0, n = 0;
    for (int y = ys.first; y < ys.end; ++y) {
        const uint32_t* line = &image[size_t(y) * displayWidth];
        for (int x = xs.first; x < xs.end; ++x) {
            r += line[x] >> 16 & 255;
            g += line[x] >> 8 & 255;
            b += line[x] & 255;
        }
    }
    n = uint32_t((xs.end - xs.first) * (ys.end - ys.first));
    return (r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n;
}

// The pointer is far smaller than the cells are coarse: a half cell that the arrow covers by
// a quarter or more, and the one its tip is in, show it whole, white (black on a bright
// picture), so that it stays in sight where the keys move it.
bool pointerCovers(const DisplayImage& plain, const DisplayImage& withPointer, PixelSpan xs,
                   PixelSpan ys, int tipX, int tipY) {
    if (tipX >= xs.first && tipX < xs.end && tipY >= ys.first && tipY < ys.end)
        return true;
    int covered = 0;
    for (int y = ys.first; y < ys.end; ++y) {
        for (int x = xs.first; x < xs.end; ++x)
            covered +=
                plain[size_t(y) * displayWidth + x] != withPointer[size_t(y) * displayWidth + x];
    }
    return covered * 4 >= (xs.end - xs.first) * (ys.end - ys.first);
}

uint32_t pointerColour(uint32_t under) {
    int light = int(under >> 16 & 255) * 3 + int(under >> 8 & 255) * 6 + int(under & 255);
    return light > 1600 ? 0x000000 : 0xFFFFFF;
}

void composeGraphics(const Machine& m, const CellBox& box, CellScreen& screen) {
    static auto plain = std::make_unique<DisplayImage>();
    static auto withPointer = std::make_unique<DisplayImage>();
    renderDisplay(m, *plain, {false, false});
    bool pointer = m.mouse.pointerVisible();
    if (pointer)
        renderDisplay(m, *withPointer, {false, true});
    int tipX = m.mouse.x, tipY = m.mouse.y * 2;
    // The pointer's cells: those near its tip (the arrow is 10 x 17 pixels of the picture).
    for (int r = 0; r < box.height; ++r) {
        for (int c = 0; c < box.width; ++c) {
            PixelSpan xs = span(c, box.width, displayWidth);
            PixelSpan top = span(2 * r, 2 * box.height, displayHeight);
            PixelSpan bottom = span(2 * r + 1, 2 * box.height, displayHeight);
            uint32_t upper = average(*plain, xs, top);
            uint32_t lower = average(*plain, xs, bottom);
            if (pointer && xs.end > tipX && xs.first <= tipX + 10 && bottom.end > tipY &&
                top.first <= tipY + 17) {
                if (pointerCovers(*plain, *withPointer, xs, top, tipX, tipY))
                    upper = pointerColour(upper);
                if (pointerCovers(*plain, *withPointer, xs, bottom, tipX, tipY))
                    lower = pointerColour(lower);
            }
            screen.at(box.top + r, box.left + c) = halfBlocks(upper, lower);
        }
    }
    screen.cursorVisible = false;
    screen.picture = box;
}

} // namespace

CellBox placeDisplay(VideoMode mode, int columns, int rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    if (mode == VideoMode::text80x25) {
        // A terminal of fewer lines shows the last ones: the first line of the program's
        // screens is blank, and a listing scrolls up from the bottom.
        int top = rows >= textRows ? (rows - textRows) / 2 : rows - textRows;
        return {std::max(0, (columns - textColumns) / 2), top, textColumns, textRows};
    }
    int width, height;
    int scale = std::min(columns / textColumns, rows / textRows);
    if (scale >= 1) {
        width = textColumns * scale;
        height = textRows * scale;
    } else if (columns >= textColumns && rows * 10 >= textRows * 9) {
        // A line or two short (80 x 24): the columns stay whole, each block one cell across,
        // and the picture is a little lower than its shape.
        width = textColumns;
        height = rows;
    } else {
        width = std::min(columns, rows * textColumns / textRows);
        height = std::max(1, std::min(rows, (width * textRows + textColumns / 2) / textColumns));
        width = std::max(1, width);
    }
    return {(columns - width) / 2, (rows - height) / 2, width, height};
}

void composeScreen(const Machine& m, int columns, int rows, CellScreen& screen) {
    screen.columns = columns;
    screen.rows = rows;
    screen.cells.assign(size_t(columns) * rows, Cell{});
    screen.picture = {};
    screen.cursorVisible = false;
    CellBox box = placeDisplay(m.video.mode, columns, rows);
    if (m.video.mode == VideoMode::text80x25)
        composeText(m.video, box, screen);
    else
        composeGraphics(m, box, screen);
}
