#include "platform/hosts/terminal/host.h"

#include "platform/failure.h"
#include "platform/hosts/run.h"
#include "platform/hosts/terminal/charset.h"

#include <algorithm>
#include <cstring>

namespace {

// A poll that finds nothing waits this long for input: a waiting program then costs almost
// nothing, and a key still answers at once.
constexpr int idleWaitMs = 10;
// How long the rest of a key's sequence may take after its Esc; a lone Esc is the Esc key.
constexpr int escapeWaitMs = 30;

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

// The text screen as lines for the terminal's own screen when the program has ended, as a
// DOS program's last screen stays on the display: trailing blanks and blank lines dropped.
std::string lastScreen(const Video& v) {
    if (v.mode != VideoMode::Text80x25)
        return {};
    std::string out;
    int lastRow = 0;
    std::vector<std::string> lines;
    for (int row = 1; row <= textRows; ++row) {
        int end = textColumns;
        while (end > 0 && (v.cell(row, end).character == ' ' || v.cell(row, end).character == 0))
            --end;
        std::string line;
        for (int column = 1; column <= end; ++column)
            appendCharacter(line, cp437Characters[v.cell(row, column).character]);
        if (end > 0)
            lastRow = row;
        lines.push_back(line);
    }
    for (int row = 0; row < lastRow; ++row)
        out += lines[row] + "\n";
    return out;
}

} // namespace

bool TerminalHost::open(Machine&, std::string& failure) {
    if (!startTerminalSession(failure))
        return false;
    size = terminalSize();
    return true;
}

void TerminalHost::present(Machine& m) {
    if (!redraw && sameDisplay(*drawn, m))
        return;
    redraw = false;
    remember(*drawn, m);
    composeScreen(m, size.columns, size.rows, screen);
    output.clear();
    painter.paint(screen, output);
    writeTerminal(output);
}

void feedMouse(MouseDriver& mouse, const TerminalEvent& e, VideoMode mode, const CellBox& box) {
    int column = std::clamp(e.column - 1 - box.left, 0, box.width - 1);
    int row = std::clamp(e.row - 1 - box.top, 0, box.height - 1);
    // The middle of the cell pointed at.
    int x, y;
    if (mode == VideoMode::Text80x25) {
        x = column * 8;
        y = row * 8;
    } else {
        x = (2 * column + 1) * monoWidth / (2 * box.width);
        y = (2 * row + 1) * frameHeight / (2 * box.height);
    }
    mouse.moveTo(x, y);
    bool left = mouse.left, right = mouse.right;
    switch (e.button) {
    case TerminalEvent::Button::Left:
        left = e.pressed;
        break;
    case TerminalEvent::Button::Right:
        right = e.pressed;
        break;
    case TerminalEvent::Button::All:
        left = right = false;
        break;
    default:
        break;
    }
    mouse.setButtons(left, right);
}

void TerminalHost::apply(Machine& m, const TerminalEvent& e) {
    switch (e.kind) {
    case TerminalEvent::Kind::Key:
        m.keyboard.push(e.key);
        break;
    case TerminalEvent::Kind::Mouse:
        feedMouse(m.mouse, e, m.video.mode, placeDisplay(m.video.mode, size.columns, size.rows));
        break;
    case TerminalEvent::Kind::Reply:
        break; // a late answer to a start-up query
    }
}

void TerminalHost::takeInput(Machine& m, int timeoutMs) {
    std::string bytes;
    TerminalInput got = readTerminal(bytes, timeoutMs);
    while (got == TerminalInput::Some) {
        decoder.feed(bytes);
        bytes.clear();
        got = readTerminal(bytes, 0);
    }
    if (got == TerminalInput::Gone)
        platformFailure("the terminal has gone away");
    TerminalEvent event;
    for (;;) {
        while (decoder.next(event))
            apply(m, event);
        if (!decoder.holding())
            break;
        // Half a sequence: wait a moment for the rest, else take the bytes as they stand.
        if (readTerminal(bytes, escapeWaitMs) == TerminalInput::Some) {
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
        redraw = true;
    }
    if (takeResized()) {
        size = terminalSize();
        painter.forget();
        redraw = true;
    }
    present(m);
    takeInput(m, idleWaitMs);
}

void TerminalHost::programEnding(Machine& m, int) {
    endTerminalSession(lastScreen(m.video));
}

int runTerminalHost() {
    static TerminalHost host;
    std::string failure;
    Machine& m = machine();
    if (!host.open(m, failure)) {
        m.hasVga = false;
        m.noVgaReason = failure;
    }
    return runWithHost(host);
}
