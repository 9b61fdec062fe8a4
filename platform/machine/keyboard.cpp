/*
 * Holds typed keys in a ring until the program takes them, and builds a line of input from them.
 * editLine draws keys one at a time through waitForKey, keeps the line and the display in step,
 * and at Enter has takeNameFromLine extract the name.
 */
#include "platform/machine/keyboard.h"

#include "platform/machine/machine.h"

// Head equal to tail means empty, so one slot always stays unused: the ring of 1024 holds 1023
// keys.
void Keyboard::push(KeyPress key) {
    size_t next = (tail + 1) % ring.size();
    if (next == head)
        return;
    ring[tail] = key;
    tail = next;
}

KeyPress Keyboard::take() {
    if (empty())
        return {};
    KeyPress key = ring[head];
    head = (head + 1) % ring.size();
    return key;
}

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
} // namespace

// The name is set even when the result is false. The line AB , C gives AB but returns false, as
// the comma is still there after the name.
bool takeNameFromLine(std::string_view line, std::string& name) {
    size_t at = 0;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    size_t rest;
    if (at < line.size() && line[at] == '"') {
        size_t close = line.find('"', at + 1);
        size_t end = close == std::string_view::npos ? line.size() : close;
        name.assign(line.substr(at + 1, end - at - 1));
        rest = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        size_t comma = line.find(',', at);
        size_t end = comma == std::string_view::npos ? line.size() : comma;
        rest = end;
        while (end > at && isBlank(line[end - 1]))
            --end;
        name.assign(line.substr(at, end - at));
    }
    for (; rest < line.size(); ++rest) {
        if (!isBlank(line[rest]))
            return false;
    }
    return true;
}

std::string editLine(Video& v) {
    std::string line;
    std::string name;
    v.print("? ", false);
    v.cursorVisible = true;
    for (;;) {
        KeyPress key = waitForKey();
        if (key.character == 0)
            continue; // extended keys have no use here
        uint8_t c = key.character;
        if (c == keys::enter) {
            v.print("", true);
            if (takeNameFromLine(line, name))
                return name;
            v.print("Redo from start", true);
            v.print("? ", false);
            line.clear();
        } else if (c == keys::ctrlC) {
            v.print("*Break*", true);
            endProgram();
        } else if (c == keys::backspace) {
            if (!line.empty()) {
                v.eraseBack();
                line.pop_back();
            }
        } else if (c == keys::escape) {
            // Each character of the line took one cell on the display, so one eraseBack apiece
            // clears it.
            for (size_t i = 0; i < line.size(); ++i)
                v.eraseBack();
            line.clear();
        } else if ((c >= 32 && c != 127) || c == keys::tab) {
            if (line.size() >= 255)
                continue;
            line.push_back(char(c));
            // A tab stays a tab in the line but is shown as one space, which keeps erasing at one
            // step per character.
            char shown = c == keys::tab ? ' ' : char(c);
            v.print(std::string_view(&shown, 1), false);
        }
    }
}
