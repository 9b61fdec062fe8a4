#include "viewer/save.h"

#include "ansi/naming.h"
#include "library/encoder.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "state/state.h"
#include "viewer/mouse.h"
#include "viewer/preview.h"
#include "viewer/savebox.h"

namespace {

bool done(const FileReport& report) {
    return report.outcome == FileOutcome::done;
}

class OutputChannel : public AnsiSink {
  public:
    FileReport write(std::string_view text, bool lineEnd) override {
        return writeText(outputChannel, text, lineEnd);
    }
};

// Creates the output under the first free name. A name that is taken by the time the file is
// created (another program got there first) is left alone and the next free one is taken.
FileReport createOutputFile() {
    for (int16_t n = firstFreeEnding(pictureName, 0); n >= 0;
         n = firstFreeEnding(pictureName, int16_t(n + 1))) {
        FileReport created = createTextFile(pictureName + outputEnding(n), outputChannel);
        if (created.outcome != FileOutcome::nameTaken)
            return created;
    }
    return {FileOutcome::failed, allNamesTaken};
}

// The whole file, or nothing: output that could not be written out in full is removed.
FileReport writePictureFile() {
    FileReport report = createOutputFile();
    if (!done(report))
        return report;
    OutputChannel channel;
    // The captured picture's indices follow the buffer's two size words.
    MatchedPicture captured{bufferBytes(PictureCapture) + 4, &ColourMatch, false, &CandidateTable};
    report = writeAnsiCells(captured, ViewState, channel);
    if (done(report))
        report = closeFile(outputChannel);
    if (!done(report))
        discardFile(outputChannel);
    return report;
}

} // namespace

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
        showSaveFailure(report.why);
        // Nothing was saved, so the view stays as it was, ready for another try.
        drawCells(0, 79, 0, 49);
    }
    showPointer();
}
