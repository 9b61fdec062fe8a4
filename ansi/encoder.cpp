#include "ansi/encoder.h"

#include "ansi/naming.h"
#include "ansi/savebox.h"
#include "driver/flow.h"
#include "ground/ansi_codes.h"
#include "platform/platform.h"
#include "state/state.h"
#include "viewer/mouse.h"
#include "viewer/preview.h"

#include <string_view>

namespace {

constexpr char escape = 27;
constexpr std::string_view openingSequence = "\x1b[0;30;40m";
constexpr std::string_view lineEndReset = "\x1b[0;30m";
constexpr std::string_view closingSequence = "\x1b[0;37;40m";
constexpr int16_t cellsPerLine = 79;

void addToLine(std::string_view text) {
    for (char c : text)
        LineBuffer[lineLength++] = c;
}

void addToLine(char c) {
    LineBuffer[lineLength++] = c;
}

// Two decimal digits, for the codes 30..37 and 40..55.
void addCode(int16_t code) {
    addToLine(char('0' + code / 10));
    addToLine(char('0' + code % 10));
}

char cellCharacter(int16_t shade) {
    return char(shade == fullBlock ? 219 : 180 - shade);
}

FileReport writeRow(int16_t row, AnsiOutput write) {
    lineLength = 0;
    for (int16_t col = 0; col < cellsPerLine; ++col) {
        const ShadeCandidate& cell = CandidateTable[ColourMatch[cellPixel(col, row)]];
        emitColourChange(cell.foreground, cell.background);
        addToLine(cellCharacter(cell.shade));
    }
    if (SgrState.foreground != 0) {
        addToLine(lineEndReset);
        SgrState = {0, 0};
    }
    return write(std::string_view(LineBuffer.data(), lineLength), true);
}

bool done(const FileReport& report) {
    return report.outcome == FileOutcome::Done;
}

FileReport writeToOutputChannel(std::string_view text, bool lineEnd) {
    return writeText(outputChannel, text, lineEnd);
}

// Creates the output under the first free name. A name that is taken by the time the file is
// created (another program got there first) is left alone and the next free one is taken.
FileReport createOutputFile() {
    for (int16_t n = firstFreeEnding(pictureName, 0); n >= 0;
         n = firstFreeEnding(pictureName, int16_t(n + 1))) {
        FileReport created = createTextFile(pictureName + outputEnding(n), outputChannel);
        if (created.outcome != FileOutcome::NameTaken)
            return created;
    }
    return {FileOutcome::Failed, allNamesTaken};
}

// The whole file, or nothing: output that could not be written out in full is removed.
FileReport writePictureFile() {
    FileReport report = createOutputFile();
    if (!done(report))
        return report;
    report = writeAnsiCells(writeToOutputChannel);
    if (done(report))
        report = closeFile(outputChannel);
    if (!done(report))
        discardFile(outputChannel);
    return report;
}

} // namespace

FileReport writeAnsiCells(AnsiOutput write) {
    SgrState = {0, 0};
    FileReport report = write(openingSequence, false);
    computeViewBounds();
    for (int16_t row = 0; row <= 49 && done(report); row += ViewState.rowStep)
        report = writeRow(row, write);
    if (done(report))
        report = write(closingSequence, true);
    return report;
}

int16_t attributeToAnsi(int16_t attribute) {
    return int16_t(ansiColourOrder(attribute));
}

void writeForegroundCode(int16_t f) {
    SgrState.foreground = f;
    addCode(30 + attributeToAnsi(f >= 8 ? f - 8 : f));
}

void writeBackgroundCode(int16_t b) {
    SgrState.background = b;
    addCode(40 + attributeToAnsi(b));
}

void emitColourChange(int16_t f, int16_t b) {
    const SgrColours was = SgrState;
    if (f == was.foreground && b == was.background)
        return;
    addToLine(escape);
    addToLine('[');
    if (f == was.foreground) {
        writeBackgroundCode(b);
    } else if (f == was.foreground + 8) {
        // Bold alone turns the colour in force into its bright form.
        addToLine('1');
        SgrState.foreground = f;
        if (b != was.background) {
            addToLine(';');
            writeBackgroundCode(b);
        }
    } else if (was.foreground <= 7 && f >= 8) {
        addToLine("1;");
        writeForegroundCode(f);
        if (b != was.background) {
            addToLine(';');
            writeBackgroundCode(b);
        }
    } else if (was.foreground >= 8 && f <= 7) {
        // Only a reset turns bold off, and it clears the background too.
        addToLine("0;");
        writeForegroundCode(f);
        addToLine(';');
        writeBackgroundCode(b);
    } else {
        writeForegroundCode(f);
        if (b != was.background) {
            addToLine(';');
            writeBackgroundCode(b);
        }
    }
    addToLine('m');
}

void saveAnsiPicture() {
    setTextColour(brightestIndex);
    hidePointer();
    drawWaitBox(savingActivity);
    FileReport report = writePictureFile();
    if (done(report)) {
        ViewState.rowStep = layout80x50;
        ViewState.zoom = 0;
        redrawPreview();
    } else {
        showSaveFailure(report.cause);
        // Nothing was saved, so the view stays as it was, ready for another try.
        drawCells(0, 79, 0, 49);
    }
    showPointer();
}
