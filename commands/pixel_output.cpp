#include "commands/pixel_output.h"

#include "ansiview/render.h"
#include "ground/safe_file.h"

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ESC 7 and ESC 8.
constexpr const char* saveCursor = "\0337";
constexpr const char* restoreCursor = "\0338";

void appendNumber(std::string& out, int n) {
    out += std::to_string(n);
}

} // namespace

// The render's picture in pixels, in bands of a few lines of cells, each drawn where room was
// made for it first (the terminal scrolling as it would for text), so that every terminal
// leaves the cursor in the same place whatever it does with it after a picture, and no more
// than a band is held. The cursor ends at the start of the line below the picture.
bool writePixels(const AnsiPicture& picture, const PixelTerminal& terminal, TerminalWindow size) {
    int width = renderWidth(picture), height = renderHeight(picture, false);
    int linesPerBand = std::clamp(size.rows - 1, 1, 8);
    int bandHeight = linesPerBand * terminal.cellHeight;
    std::vector<uint32_t> pixels;
    std::string out;
    for (int top = 0; top < height; top += bandHeight) {
        int rows = std::min(bandHeight, height - top);
        pixels.resize(size_t(width) * size_t(rows));
        for (int y = 0; y < rows; ++y)
            drawPictureRow(picture, top + y, &pixels[size_t(y) * size_t(width)]);
        int lines = (rows + terminal.cellHeight - 1) / terminal.cellHeight;
        out.clear();
        out += '\r';
        out.append(size_t(lines), '\n');
        out += "\x1b[";
        appendNumber(out, lines);
        out += 'A';
        out += saveCursor;
        out += terminal.protocol == PixelProtocol::kitty ? kittyImage(pixels, width, rows, 0)
                                                         : sixelImage(pixels, width, 0, rows);
        out += restoreCursor;
        out += "\x1b[";
        appendNumber(out, lines);
        out += 'B';
        if (!writeAll(STDOUT_FILENO, out))
            return false;
    }
    return true;
}
