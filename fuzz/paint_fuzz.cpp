// The terminal painter over any sizes and any run of frames. The bytes it writes go into a model
// terminal (tests/terminal/vt.h), which must then show each frame exactly, with the cursor where
// the frame puts it. Between frames the terminal may be resized, lose its screen (a resumed
// job) or have its cursor moved by someone else (a picture in pixels), as the host tells the
// painter. Frames are edited in place, cells drawn from a few kinds so that runs of equal cells
// and whole scrolls of the picture turn up, or composed from a machine's display (text or
// graphics, at any terminal size).
#include "ground/cp437.h"
#include "hosts/terminal/screen.h"
#include "platform/machine/machine.h"
#include "tests/terminal/vt.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

void require(bool holds) {
    if (!holds)
        __builtin_trap();
}

constexpr int largestColumns = 170, largestRows = 60;

Cell anyCell(FuzzedDataProvider& in) {
    static const uint32_t colours[] = {defaultColour, 0x000000, 0xFFFFFF, 0x0000AA, 0x123456};
    uint32_t fg = colours[in.ConsumeIntegralInRange<size_t>(0, 4)];
    uint32_t bg = colours[in.ConsumeIntegralInRange<size_t>(0, 4)];
    char32_t glyph = cp437Unicode[in.ConsumeIntegral<uint8_t>()];
    // A blank shows its background only; the screen gives it the same as foreground.
    if (glyph == U' ')
        fg = bg;
    return {glyph, fg, bg};
}

CellBox anyBox(FuzzedDataProvider& in, int columns, int rows) {
    CellBox box;
    box.left = in.ConsumeIntegralInRange(0, columns - 1);
    box.top = in.ConsumeIntegralInRange(0, rows - 1);
    box.width = in.ConsumeIntegralInRange(1, columns - box.left);
    box.height = in.ConsumeIntegralInRange(1, rows - box.top);
    return box;
}

void resize(CellScreen& s, int columns, int rows) {
    s.columns = columns;
    s.rows = rows;
    s.cells.assign(size_t(columns) * rows, Cell{});
    s.picture = {};
    s.cursorVisible = false;
    s.cursorRow = s.cursorColumn = 0;
}

// What a terminal shows that the painter does not know: anything.
void scramble(VtModel& vt, FuzzedDataProvider& in) {
    uint8_t seed = in.ConsumeIntegral<uint8_t>();
    for (size_t i = 0; i < vt.cells.size(); ++i)
        vt.cells[i] = {char32_t('a' + (i * seed) % 26), uint32_t(i * 7919), uint32_t(seed)};
}

// Moves the picture's cells by (dx, dy) within its box, as a scroll of the preview does.
void shiftPicture(CellScreen& s, int dx, int dy) {
    const CellBox& b = s.picture;
    CellScreen before = s;
    for (int r = b.top; r < b.top + b.height; ++r) {
        for (int c = b.left; c < b.left + b.width; ++c) {
            int fr = std::clamp(r + dy, b.top, b.top + b.height - 1);
            int fc = std::clamp(c + dx, b.left, b.left + b.width - 1);
            s.at(r, c) = before.at(fr, fc);
        }
    }
}

void editFrame(CellScreen& s, FuzzedDataProvider& in) {
    int edits = in.ConsumeIntegralInRange(0, 12);
    for (int e = 0; e < edits; ++e) {
        switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0: // one cell
            s.at(in.ConsumeIntegralInRange(0, s.rows - 1),
                 in.ConsumeIntegralInRange(0, s.columns - 1)) = anyCell(in);
            break;
        case 1: { // a rectangle of one kind of cell
            CellBox b = anyBox(in, s.columns, s.rows);
            Cell cell = anyCell(in);
            for (int r = b.top; r < b.top + b.height; ++r)
                for (int c = b.left; c < b.left + b.width; ++c)
                    s.at(r, c) = cell;
            break;
        }
        case 2: // where the picture is, or none
            s.picture = in.ConsumeBool() ? anyBox(in, s.columns, s.rows) : CellBox{};
            break;
        case 3:
            if (s.picture.width > 0)
                shiftPicture(s, in.ConsumeIntegralInRange(-9, 9), in.ConsumeIntegralInRange(-9, 9));
            break;
        default:
            s.cursorVisible = in.ConsumeBool();
            s.cursorRow = in.ConsumeIntegralInRange(0, s.rows - 1);
            s.cursorColumn = in.ConsumeIntegralInRange(0, s.columns - 1);
            break;
        }
    }
}

// A screen as the host composes it from the display: text or either graphics mode, with
// anything on it.
void compose(CellScreen& s, FuzzedDataProvider& in) {
    static Machine m;
    Video& v = m.video;
    static const VideoMode modes[] = {VideoMode::text80x25, VideoMode::mono640x200,
                                      VideoMode::colour320x200};
    v.mode = modes[in.ConsumeIntegralInRange(0, 2)];
    for (int i = in.ConsumeIntegralInRange(0, 40); i > 0; --i) {
        TextCell& cell = v.text[in.ConsumeIntegralInRange<size_t>(0, v.text.size() - 1)];
        cell = {in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()};
    }
    for (int i = in.ConsumeIntegralInRange(0, 40); i > 0; --i) {
        size_t at = in.ConsumeIntegralInRange<size_t>(0, v.frame.size() - 1);
        size_t length = in.ConsumeIntegralInRange<size_t>(1, 2000);
        uint8_t value = in.ConsumeIntegral<uint8_t>();
        if (v.mode == VideoMode::mono640x200)
            value &= 1;
        std::fill_n(v.frame.begin() + at, std::min(length, v.frame.size() - at), value);
    }
    for (int i = in.ConsumeIntegralInRange(0, 8); i > 0; --i)
        v.dac[in.ConsumeIntegral<uint8_t>()] = {uint8_t(in.ConsumeIntegralInRange(0, 63)),
                                                uint8_t(in.ConsumeIntegralInRange(0, 63)),
                                                uint8_t(in.ConsumeIntegralInRange(0, 63))};
    v.cursorVisible = in.ConsumeBool();
    v.cursorRow = in.ConsumeIntegralInRange(1, textRows);
    v.cursorColumn = in.ConsumeIntegralInRange(1, textColumns);
    composeScreen(m, s.columns, s.rows, s);
}

// Whether the terminal shows the screen; when not, what differs goes to standard error, for
// the replay of a failing input.
bool shows(const VtModel& vt, const CellScreen& s) {
    if (!vt.fault.empty()) {
        std::fprintf(stderr, "the terminal met %s\n", vt.fault.c_str());
        return false;
    }
    if (vt.cursorVisible != s.cursorVisible ||
        (s.cursorVisible && (vt.row != s.cursorRow || vt.column != s.cursorColumn))) {
        std::fprintf(stderr, "the cursor is %s at (%d, %d), not %s at (%d, %d)\n",
                     vt.cursorVisible ? "shown" : "hidden", vt.row, vt.column,
                     s.cursorVisible ? "shown" : "hidden", s.cursorRow, s.cursorColumn);
        return false;
    }
    for (int r = 0; r < s.rows; ++r) {
        for (int c = 0; c < s.columns; ++c) {
            const Cell &got = vt.at(r, c), &want = s.at(r, c);
            if (!(got == want)) {
                std::fprintf(stderr,
                             "%d x %d: cell (%d, %d) shows U+%04X %06X on %06X, not U+%04X "
                             "%06X on %06X\n",
                             s.columns, s.rows, r, c, unsigned(got.glyph), got.foreground,
                             got.background, unsigned(want.glyph), want.foreground,
                             want.background);
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    int columns = in.ConsumeIntegralInRange(1, largestColumns);
    int rows = in.ConsumeIntegralInRange(1, largestRows);
    auto vt = std::make_unique<VtModel>(columns, rows);
    CellPainter painter;
    CellScreen screen;
    resize(screen, columns, rows);
    std::string bytes;
    bool mayCompose = in.ConsumeIntegralInRange(0, 7) == 0;
    for (int frame = 0; frame < 24 && in.remaining_bytes() > 0; ++frame) {
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: // a resize: what the terminal then shows is unknown
            columns = in.ConsumeIntegralInRange(1, largestColumns);
            rows = in.ConsumeIntegralInRange(1, largestRows);
            vt = std::make_unique<VtModel>(columns, rows);
            scramble(*vt, in);
            resize(screen, columns, rows);
            painter.forget();
            break;
        case 1: // a resumed job: the terminal's screen was drawn over
            scramble(*vt, in);
            painter.forget();
            break;
        case 2: // a picture in pixels moved the cursor
            vt->row = in.ConsumeIntegralInRange(0, rows - 1);
            vt->column = in.ConsumeIntegralInRange(0, columns - 1);
            painter.lostCursor();
            break;
        default:
            break;
        }
        // Composing renders the whole display: at most once a run, so that runs stay quick.
        if (mayCompose && in.ConsumeIntegralInRange(0, 7) == 0) {
            compose(screen, in);
            mayCompose = false;
        } else {
            editFrame(screen, in);
        }
        bytes.clear();
        painter.paint(screen, bytes);
        vt->feed(bytes);
        require(shows(*vt, screen));
    }
    return 0;
}
