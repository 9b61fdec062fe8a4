#include "hosts/terminal/host.h"

#include "ground/cp437.h"
#include "hosts/file_note.h"
#include "hosts/run.h"
#include "hosts/screen_text.h"
#include "platform/failure.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// A poll that finds nothing waits this long for input: a waiting program then costs almost
// nothing, and a key still answers at once.
constexpr int idleWaitMs = 10;
// How long the rest of a key's sequence may take after its Esc; a lone Esc is the Esc key.
constexpr int escapeWaitMs = 50;
// How long the terminal may take to answer the questions about what it can show.
constexpr int answerWaitMs = 500;

bool sameDisplay(const DisplayState& a, const Machine& m) {
    const Video& v = m.video;
    const Video& w = a.video;
    return w.mode == v.mode && w.dac == v.dac && w.frame == v.frame &&
           std::memcmp(w.text.data(), v.text.data(), sizeof v.text) == 0 &&
           w.cursorRow == v.cursorRow && w.cursorColumn == v.cursorColumn &&
           w.cursorVisible == v.cursorVisible && a.mouseX == m.mouse.x && a.mouseY == m.mouse.y &&
           a.pointerVisible == m.mouse.pointerVisible();
}

void remember(DisplayState& state, const Machine& m) {
    state.video = m.video;
    state.mouseX = m.mouse.x;
    state.mouseY = m.mouse.y;
    state.pointerVisible = m.mouse.pointerVisible();
}

// The note goes on the first line below the display, else on the last line above it; a
// terminal whose every line the display takes has no room for it.
int noteRow(const CellBox& display, int rows) {
    if (display.top + display.height < rows)
        return std::max(display.top + display.height, 0);
    if (display.top > 0)
        return display.top - 1;
    return -1;
}

void putNote(CellScreen& screen, const CellBox& display, const std::string& note) {
    int row = noteRow(display, screen.rows);
    if (row < 0)
        return;
    int column = std::max(display.left, 0);
    size_t at = 0;
    char32_t u;
    while (at < note.size() && column < screen.columns) {
        decodeUtf8(note, at, u);
        screen.at(row, column++) = Cell{u, defaultColour, defaultColour};
    }
}

} // namespace

bool TerminalHost::open(Machine& m, std::string& why) {
    if (!startTerminalSession(why))
        return false;
    size = terminalSize();
    probe(m);
    return true;
}

// Asks what the terminal can show (abilityQuestions says which terminals are not asked what).
void TerminalHost::probe(Machine& m) {
    AbilityQuestions questions =
        abilityQuestions(std::getenv("TERM"), std::getenv("TMUX") != nullptr);
    if (!questions.ask)
        return;
    writeTerminal(abilityQueries(questions.askKitty));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerWaitMs);
    bool answered = false;
    while (!answered) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        std::string bytes;
        if (readTerminal(bytes, int(left.count())) == TerminalInput::some)
            decoder.feed(bytes);
        TerminalEvent event;
        while (decoder.next(event)) {
            if (event.kind == TerminalEvent::Kind::reply)
                answered = noteAnswer(event.reply, abilities) || answered;
            else
                apply(m, event); // typed already: kept for the program
        }
    }
    if (abilities.cellWidth <= 0 && size.pixelWidth > 0 && size.pixelHeight > 0) {
        abilities.cellWidth = size.pixelWidth / size.columns;
        abilities.cellHeight = size.pixelHeight / size.rows;
    }
    protocol = choosePixels(abilities);
    pixels = PixelPainter(protocol);
}

PixelBox TerminalHost::pixelBox(const Machine& m) const {
    if (protocol == PixelProtocol::none || m.video.mode == VideoMode::text80x25)
        return {};
    return placePixels(size.columns, size.rows, abilities.cellWidth, abilities.cellHeight);
}

CellBox TerminalHost::displayBox(const Machine& m) const {
    PixelBox box = pixelBox(m);
    return box.scale > 0 ? box.cells : placeDisplay(m.video.mode, size.columns, size.rows);
}

void TerminalHost::present(Machine& m) {
    if (!redraw && sameDisplay(*drawn, m))
        return;
    redraw = false;
    remember(*drawn, m);
    output.clear();
    PixelBox box = pixelBox(m);
    bool inPixels = box.scale > 0;
    if (inPixels != showingPixels) {
        // From cells to a picture or back: the screen is cleared and drawn anew.
        pixels.remove(output);
        painter.forget();
        showingPixels = inPixels;
    }
    if (inPixels) {
        screen.columns = size.columns;
        screen.rows = size.rows;
        screen.cells.assign(size_t(size.columns) * size.rows, Cell{});
        screen.cursorVisible = false;
        screen.picture = {};
        putNote(screen, box.cells, note);
        painter.paint(screen, output);
        pixels.paint(m, box, output);
        painter.lostCursor();
    } else {
        composeScreen(m, size.columns, size.rows, screen);
        putNote(screen, displayBox(m), note);
        painter.paint(screen, output);
    }
    writeTerminal(output);
}

void feedMouse(MouseDriver& mouse, const TerminalEvent& e, VideoMode mode, const CellBox& box) {
    int column = std::clamp(e.column - 1 - box.left, 0, box.width - 1);
    int row = std::clamp(e.row - 1 - box.top, 0, box.height - 1);
    // The middle of the cell pointed at.
    int x, y;
    if (mode == VideoMode::text80x25) {
        x = column * 8;
        y = row * 8;
    } else {
        x = (2 * column + 1) * monoWidth / (2 * box.width);
        y = (2 * row + 1) * frameHeight / (2 * box.height);
    }
    mouse.moveTo(x, y);
    bool left = mouse.left, right = mouse.right;
    switch (e.button) {
    case TerminalEvent::Button::left:
        left = e.pressed;
        break;
    case TerminalEvent::Button::right:
        right = e.pressed;
        break;
    case TerminalEvent::Button::all:
        left = right = false;
        break;
    default:
        break;
    }
    mouse.setButtons(left, right);
}

void TerminalHost::apply(Machine& m, const TerminalEvent& e) {
    switch (e.kind) {
    case TerminalEvent::Kind::key:
        m.keyboard.push(e.key);
        break;
    case TerminalEvent::Kind::mouse:
        feedMouse(m.mouse, e, m.video.mode, displayBox(m));
        break;
    case TerminalEvent::Kind::reply:
        break; // a late answer to a start-up query
    }
}

void TerminalHost::takeInput(Machine& m, int timeoutMs) {
    std::string bytes;
    TerminalInput got = readTerminal(bytes, timeoutMs);
    while (got == TerminalInput::some) {
        decoder.feed(bytes);
        bytes.clear();
        got = readTerminal(bytes, 0);
    }
    if (got == TerminalInput::gone)
        platformFailure("the terminal has gone away");
    TerminalEvent event;
    for (;;) {
        while (decoder.next(event))
            apply(m, event);
        if (!decoder.holding())
            break;
        // Half a sequence: wait a moment for the rest, else take the bytes as they stand.
        if (readTerminal(bytes, escapeWaitMs) == TerminalInput::some) {
            decoder.feed(bytes);
            bytes.clear();
        } else {
            decoder.giveUp();
        }
    }
}

void TerminalHost::keyPollEmpty(Machine& m) {
    if (takeResumed()) {
        painter.forget();
        pixels.forget();
        redraw = true;
    }
    if (takeResized()) {
        size = terminalSize();
        if (size.pixelWidth > 0 && size.pixelHeight > 0) { // the font may have changed too
            abilities.cellWidth = size.pixelWidth / size.columns;
            abilities.cellHeight = size.pixelHeight / size.rows;
        }
        painter.forget();
        pixels.forget();
        redraw = true;
    }
    present(m);
    takeInput(m, idleWaitMs);
}

void TerminalHost::fileWritten(Machine&, const WrittenFile& file) {
    note = writtenFileNote(file);
    saves.push_back(note);
    redraw = true;
}

// On the spare line while the program's own message shows, and below its last screen once the
// terminal is given back.
void TerminalHost::pictureRefused(Machine&, const std::string& hostPath) {
    note = refusedPictureNote(hostPath);
    refused = true;
    redraw = true;
}

void TerminalHost::programEnding(Machine& m, int) {
    endTerminalSession(textScreenLines(m.video));
    for (const std::string& save : saves)
        std::fprintf(stderr, "tesseragrapher: %s\n", save.c_str());
    if (refused)
        std::fprintf(stderr, "tesseragrapher: %s\n", note.c_str());
}

int runTerminalHost() {
    static TerminalHost host;
    std::string why;
    Machine& m = machine();
    if (!host.open(m, why)) {
        m.hasVga = false;
        m.noVgaReason = why;
    }
    return runWithHost(host);
}
