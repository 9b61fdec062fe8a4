#include "library/encoder.h"

#include "ground/ansi_codes.h"
#include "library/view.h"

#include <string_view>

namespace {

struct SgrColours {
    int16_t foreground;
    int16_t background;
};

constexpr char escape = 27;
constexpr std::string_view openingSequence = "\x1b[0;30;40m";
constexpr std::string_view lineEndReset = "\x1b[0;30m";
constexpr std::string_view closingSequence = "\x1b[0;37;40m";
constexpr int16_t cellsPerLine = 79;

// The colours the writer believes the terminal shows at the current point of the file, and the
// line being built, which is written whole. A foreground of 8 or more means bold is on; a
// background above 7 follows only a full block of a bright colour, whose background code the
// terminal ignores. The longest line is 79 cells of a 10-byte sequence and a character each,
// and the line-end reset: 875 bytes.
class LineWriter {
  public:
    FileReport writeRow(const MatchedPicture& picture, const PreviewWindow& view, int16_t row,
                        AnsiSink& out) {
        length = 0;
        const uint8_t* pixels = picture.pixels;
        const MatchTable& table = picture.tables[picture.tablePerLine ? row : 0];
        for (int16_t col = 0; col < cellsPerLine; ++col) {
            PicturePoint p = cellPoint(view, col, row);
            const ShadeCandidate& cell =
                (*picture.candidates)[size_t(table[pixels[size_t(320 * p.y + p.x)]])];
            emitColourChange(cell.foreground, cell.background);
            add(cellCharacter(cell.shade));
        }
        if (sgr.foreground != 0) {
            add(lineEndReset);
            sgr = {0, 0};
        }
        return out.write(std::string_view(line.data(), length), true);
    }

  private:
    void add(std::string_view text) {
        for (char c : text)
            line[length++] = c;
    }

    void add(char c) { line[length++] = c; }

    // Two decimal digits, for the codes 30..37 and 40..55.
    void addCode(int16_t code) {
        add(char('0' + code / 10));
        add(char('0' + code % 10));
    }

    static char cellCharacter(int16_t shade) {
        return char(shade == fullBlock ? 219 : 180 - shade);
    }

    // Records f as the foreground and adds its code 30..37 (bold is set apart).
    void writeForegroundCode(int16_t f) {
        sgr.foreground = f;
        addCode(30 + attributeToAnsi(f >= 8 ? f - 8 : f));
    }

    // Records b as the background and adds its code: 40..47, or 48..55 for a bright full
    // block.
    void writeBackgroundCode(int16_t b) {
        sgr.background = b;
        addCode(40 + attributeToAnsi(b));
    }

    // The colour-change sequence for a cell of foreground f and background b (nothing when both
    // are in force already); the colours in force are f, b afterwards.
    void emitColourChange(int16_t f, int16_t b) {
        const SgrColours was = sgr;
        if (f == was.foreground && b == was.background)
            return;
        add(escape);
        add('[');
        if (f == was.foreground) {
            writeBackgroundCode(b);
        } else if (f == was.foreground + 8) {
            // Bold alone turns the colour in force into its bright form.
            add('1');
            sgr.foreground = f;
            if (b != was.background) {
                add(';');
                writeBackgroundCode(b);
            }
        } else if (was.foreground <= 7 && f >= 8) {
            add("1;");
            writeForegroundCode(f);
            if (b != was.background) {
                add(';');
                writeBackgroundCode(b);
            }
        } else if (was.foreground >= 8 && f <= 7) {
            // Only a reset turns bold off, and it clears the background too.
            add("0;");
            writeForegroundCode(f);
            add(';');
            writeBackgroundCode(b);
        } else {
            writeForegroundCode(f);
            if (b != was.background) {
                add(';');
                writeBackgroundCode(b);
            }
        }
        add('m');
    }

    SgrColours sgr{0, 0};
    std::array<char, 1024> line;
    int16_t length = 0;
};

bool done(const FileReport& report) {
    return report.outcome == FileOutcome::done;
}

} // namespace

FileReport writeAnsiCells(const MatchedPicture& picture, PreviewWindow view, AnsiSink& out) {
    LineWriter writer;
    FileReport report = out.write(openingSequence, false);
    computeBounds(view);
    for (int16_t row = 0; row <= 49 && done(report); row += view.rowStep)
        report = writer.writeRow(picture, view, row, out);
    if (done(report))
        report = out.write(closingSequence, true);
    return report;
}

int16_t attributeToAnsi(int16_t attribute) {
    return int16_t(ansiColourOrder(attribute));
}
