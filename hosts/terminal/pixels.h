// The graphics modes as a picture in pixels, for terminals that show pixels (sixel or the
// kitty graphics protocol): the 320 x 200 screen at a whole multiple of its size, each pixel
// exact, and only the changed lines of cells sent again (sixel) or the picture whole when it
// changed (kitty, compressed).
#pragma once

#include "ground/terminal_pixels.h"
#include "hosts/terminal/screen.h"
#include "platform/machine/machine.h"

#include <cstdint>
#include <string>
#include <vector>

struct PixelBox {
    CellBox cells;             // the cells the picture covers; its top-left corner is the picture's
    int width = 0, height = 0; // in pixels: 320 x 200 times `scale`
    int scale = 0;             // 0: the terminal is too small for the picture in pixels
    int cellHeight = 0;        // a line of cells, in pixels
    bool operator==(const PixelBox&) const = default;
};

// Where the picture goes: the largest whole multiple of 320 x 200 pixels that fits, centred,
// leaving the last line free (a picture that reached it would scroll the screen).
PixelBox placePixels(int columns, int rows, int cellWidth, int cellHeight);

// The machine's graphics screen as the box's pixels, 0x00RRGGBB, with the driver's pointer.
void pixelPicture(const Machine& machine, const PixelBox& box, std::vector<uint32_t>& pixels);

class PixelPainter {
  public:
    explicit PixelPainter(PixelProtocol protocol = PixelProtocol::none) : protocol(protocol) {}
    // Appends the bytes that make the terminal show the machine's graphics screen in `box`.
    // Afterwards the terminal's cursor is anywhere.
    void paint(const Machine& machine, const PixelBox& box, std::string& out);
    // The terminal no longer shows the picture (a cleared screen, a mode of text).
    void forget() { shown.clear(); }
    // Takes the picture off a terminal that keeps pictures apart from its text (kitty).
    void remove(std::string& out);

  private:
    PixelProtocol protocol;
    std::vector<uint32_t> now, shown;
    PixelBox shownBox;
};
