/*
 * Turns the machine's video state into one 640 x 400 image. The current mode picks one of three
 * painters, and each of them writes the whole image, so nothing from the previous picture has to
 * be cleared first. The mouse pointer goes on last, over the finished picture, and the video state
 * itself is only read.
 */
#include "platform/machine/render.h"

#include "ground/font.h"

namespace {

void renderText(const Video& v, DisplayImage& image, bool cursorOn) {
    for (int row = 1; row <= textRows; ++row) {
        for (int col = 1; col <= textColumns; ++col) {
            const TextCell& cell = v.cell(row, col);
            uint32_t fg = vgaColour(cell.attribute);
            // The shift binds before the mask: attribute 0x1E gives background 1, from bits 4 to
            // 6.
            uint32_t bg = vgaColour(cell.attribute >> 4 & 7);
            bool cursorHere =
                cursorOn && v.cursorVisible && row == v.cursorRow && col == v.cursorColumn;
            for (int r = 0; r < 16; ++r) {
                uint8_t bits = font8x16[cell.character * 16 + r];
                if (cursorHere && r >= 14)
                    bits = 0xFF; // the underline cursor of the VGA
                uint32_t* out = &image[((row - 1) * 16 + r) * displayWidth + (col - 1) * 8];
                for (int b = 0; b < 8; ++b)
                    out[b] = (bits & (0x80 >> b)) ? fg : bg;
            }
        }
    }
}

void renderColour(const Video& v, DisplayImage& image) {
    // The registers are converted once per picture, so the 256,000 display pixels cost only a
    // table lookup each.
    std::array<uint32_t, 256> colours;
    for (int i = 0; i < 256; ++i)
        colours[i] = displayColour(v.dac[i]);
    for (int y = 0; y < displayHeight; ++y) {
        for (int x = 0; x < displayWidth; ++x)
            image[y * displayWidth + x] = colours[v.pixel(x / 2, y / 2)];
    }
}

void renderMono(const Video& v, DisplayImage& image) {
    // Only rows are doubled here, since a row is already 640 pixels wide. The frame is indexed
    // with monoWidth directly because Video::pixel steps by the 320-byte rows of the 256-colour
    // mode.
    for (int y = 0; y < displayHeight; ++y) {
        for (int x = 0; x < displayWidth; ++x) {
            image[y * displayWidth + x] = v.frame[(y / 2) * monoWidth + x] ? 0xFFFFFF : 0;
        }
    }
}

// The familiar arrow: '#' outline in black, '.' filled in white.
constexpr const char* arrow[] = {
    "#",        "##",       "#.#",       "#..#",       "#...#",       "#....#",
    "#.....#",  "#......#", "#.......#", "#........#", "#.....#####", "#..#..#",
    "#.# #..#", "##  #..#", "#    #..#", "     #..#",  "      ##",
};

void renderPointer(const MouseDriver& mouse, DisplayImage& image) {
    // The arrow's tip is its first character, at (x0, y0). A mouse y of 100 lands on display row
    // 200.
    int x0 = mouse.x, y0 = mouse.y * 2; // mouse units are already 640 wide
    int height = int(sizeof arrow / sizeof arrow[0]);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; arrow[r][c]; ++c) {
            int x = x0 + c, y = y0 + r;
            // An arrow near the right or bottom edge is cut off there; without the x test its
            // pixels would run on into the next row.
            if (x >= displayWidth || y >= displayHeight || arrow[r][c] == ' ')
                continue;
            image[y * displayWidth + x] = arrow[r][c] == '#' ? 0x000000 : 0xFFFFFF;
        }
    }
}

} // namespace

void renderDisplay(const Machine& m, DisplayImage& image, RenderOptions options) {
    switch (m.video.mode) {
    case VideoMode::text80x25:
        renderText(m.video, image, options.cursorOn);
        break;
    case VideoMode::colour320x200:
        renderColour(m.video, image);
        break;
    case VideoMode::mono640x200:
        renderMono(m.video, image);
        break;
    }
    if (options.pointer && m.video.mode != VideoMode::text80x25 && m.mouse.pointerVisible()) {
        renderPointer(m.mouse, image);
    }
}
