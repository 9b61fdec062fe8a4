// The bytes the host writes bring a terminal to what the display shows, whatever came before,
// and a scroll of the picture costs a small part of a whole picture.
#include "hosts/terminal/screen.h"
#include "tests/terminal/vt.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A picture of `box` in a terminal of this size: cell (r, c) of the picture shows colour
// picture[r + dy][c + dx] of a larger field, so that a change of (dx, dy) is a scroll.
struct Field {
    int width = 200, height = 100;
    std::vector<uint32_t> colours;
    explicit Field(unsigned seed) : colours(size_t(width) * height) {
        std::mt19937 random(seed);
        for (uint32_t& c : colours)
            c = random() & 0xFFFFFF;
    }
    uint32_t at(int x, int y) const { return colours[size_t(y % height) * width + x % width]; }
};

CellScreen picture(const Field& field, int columns, int rows, CellBox box, int dx, int dy) {
    CellScreen s;
    s.columns = columns;
    s.rows = rows;
    s.cells.assign(size_t(columns) * rows, Cell{});
    s.picture = box;
    for (int r = 0; r < box.height; ++r) {
        for (int c = 0; c < box.width; ++c) {
            uint32_t upper = field.at(c + dx + 50, 2 * (r + dy + 20));
            uint32_t lower = field.at(c + dx + 50, 2 * (r + dy + 20) + 1);
            s.at(box.top + r, box.left + c) = {U'\u2580', upper, lower};
        }
    }
    return s;
}

CellScreen text(int columns, int rows, unsigned seed, int cursorRow, int cursorColumn) {
    CellScreen s;
    s.columns = columns;
    s.rows = rows;
    s.cells.assign(size_t(columns) * rows, Cell{});
    std::mt19937 random(seed);
    for (int r = 2; r < 27 && r < rows; ++r) {
        for (int c = 10; c < 90 && c < columns; ++c) {
            uint32_t bg = random() % 3 == 0 ? 0x0000AA : 0;
            s.at(r, c) = random() % 4 == 0 ? Cell{U' ', bg, bg}
                                           : Cell{char32_t(U'A' + random() % 26), 0xAAAAAA, bg};
        }
    }
    s.cursorVisible = cursorRow >= 0;
    s.cursorRow = cursorRow;
    s.cursorColumn = cursorColumn;
    return s;
}

void expectShown(const VtModel& vt, const CellScreen& want, const std::string& step) {
    EXPECT_EQ(vt.fault, "") << step;
    int wrong = 0;
    for (int r = 0; r < want.rows; ++r) {
        for (int c = 0; c < want.columns; ++c) {
            if (!(vt.at(r, c) == want.at(r, c)) && wrong++ == 0)
                ADD_FAILURE() << step << ": cell (" << r << ", " << c << ") differs";
        }
    }
    EXPECT_EQ(wrong, 0) << step;
    EXPECT_EQ(vt.cursorVisible, want.cursorVisible) << step;
    if (want.cursorVisible) {
        EXPECT_EQ(vt.row, want.cursorRow) << step;
        EXPECT_EQ(vt.column, want.cursorColumn) << step;
    }
}

TEST(TerminalPainting, EveryPaintLeavesTheTerminalShowingTheScreen) {
    Field field(7);
    const CellBox box{10, 2, 80, 25};
    struct Step {
        const char* what;
        CellScreen screen;
    };
    CellScreen edited = picture(field, 100, 30, box, 3, 0);
    edited.at(10, 40) = {U'\u2580', 0x123456, 0x654321};
    edited.at(29, 99) = {U'x', 0xFFFFFF, 0}; // the last cell: no wrap, no scroll
    std::vector<Step> steps = {
        {"text", text(100, 30, 1, 20, 35)},
        {"other text, the cursor hidden", text(100, 30, 2, -1, 0)},
        {"a picture", picture(field, 100, 30, box, 0, 0)},
        {"scrolled left by one", picture(field, 100, 30, box, 1, 0)},
        {"scrolled right by three", picture(field, 100, 30, box, -2, 0)},
        {"scrolled up by one", picture(field, 100, 30, box, -2, 1)},
        {"scrolled down by two", picture(field, 100, 30, box, -2, -1)},
        {"scrolled by both", picture(field, 100, 30, box, 3, 0)},
        {"two cells changed", edited},
        {"text again", text(100, 30, 3, 5, 12)},
    };
    VtModel vt(100, 30);
    CellPainter painter;
    for (const Step& step : steps) {
        std::string bytes;
        painter.paint(step.screen, bytes);
        vt.feed(bytes);
        expectShown(vt, step.screen, step.what);
    }
}

TEST(TerminalPainting, AFreshPaintAfterForgetRedrawsEverything) {
    Field field(9);
    CellScreen screen = picture(field, 100, 30, {10, 2, 80, 25}, 0, 0);
    CellPainter painter;
    std::string first;
    painter.paint(screen, first);
    std::string again;
    painter.paint(screen, again);
    EXPECT_EQ(again, ""); // nothing changed, nothing sent
    // The terminal lost its screen (a resumed job): the next paint draws it all.
    VtModel vt(100, 30);
    auto repaintAfterForget = [&](const CellScreen& shown, const char* what) {
        painter.forget();
        std::string redraw;
        painter.paint(shown, redraw);
        vt.feed(redraw);
        expectShown(vt, shown, what);
    };
    vt.feed("\x1b[2J\x1b[5;5Hgarbage");
    repaintAfterForget(screen, "after forget");
    // A screen of blanks that shows the cursor, after the terminal hid it.
    CellScreen blank;
    blank.columns = 100;
    blank.rows = 30;
    blank.cells.assign(100 * 30, Cell{});
    blank.cursorVisible = true;
    blank.cursorRow = 3;
    blank.cursorColumn = 7;
    vt.feed("\x1b[?25l\x1b[0m\x1b[2J");
    repaintAfterForget(blank, "a blank screen after forget");
}

// After a cell in the last column the terminal's cursor waits there to wrap, so its column is
// unknown; a change early in that line on the next paint must be reached by a jump, not by
// writing again the cells before it. The smallest terminals meet this on every paint.
TEST(TerminalPainting, TinyTerminalsRepaintAfterTheLastColumn) {
    struct Size {
        int columns, rows;
    } sizes[] = {{1, 1}, {2, 1}, {1, 2}, {3, 2}, {4, 1}};
    for (Size size : sizes) {
        VtModel vt(size.columns, size.rows);
        CellPainter painter;
        for (int frame = 0; frame < 6; ++frame) {
            CellScreen s;
            s.columns = size.columns;
            s.rows = size.rows;
            s.cells.assign(size_t(size.columns) * size.rows, Cell{});
            // Every cell changes on every frame, and from the third frame on only the first.
            for (int r = 0; r < size.rows; ++r) {
                for (int c = 0; c < size.columns; ++c) {
                    bool changes = frame < 2 || c == 0;
                    int k = changes ? frame : 1;
                    s.at(r, c) = {char32_t(U'A' + k + c), uint32_t(0x102030 * (k + 1)),
                                  uint32_t(0x010203 * (r + 1))};
                }
            }
            s.cursorVisible = frame % 2 == 1;
            std::string bytes;
            painter.paint(s, bytes);
            vt.feed(bytes);
            expectShown(vt, s,
                        std::to_string(size.columns) + " x " + std::to_string(size.rows) +
                            ", frame " + std::to_string(frame));
        }
    }
}

TEST(TerminalPainting, AOneCellScrollCostsASmallPartOfTheWholePicture) {
    Field field(11);
    // The preview's scrolls: one cell across (one column) and, in the 80 x 25 layout, one
    // cell down (one line), at the scales of an 80 x 25 and a 160 x 50 terminal.
    struct Case {
        int columns, rows, dx, dy;
    } cases[] = {
        {80, 25, 1, 0}, {80, 25, 0, 1}, {80, 25, -1, 0}, {160, 50, 2, 0}, {160, 50, 0, -2}};
    for (const Case& c : cases) {
        CellBox box = placeDisplay(VideoMode::colour320x200, c.columns, c.rows);
        CellPainter painter;
        std::string whole, scroll;
        painter.paint(picture(field, c.columns, c.rows, box, 0, 0), whole);
        painter.paint(picture(field, c.columns, c.rows, box, c.dx, c.dy), scroll);
        EXPECT_LT(scroll.size() * 10, whole.size())
            << c.columns << " x " << c.rows << " by (" << c.dx << ", " << c.dy
            << "): " << scroll.size() << " bytes against " << whole.size();
    }
}

} // namespace
