// What the terminal sends, as the PC's keys and the mouse driver's events: xterm, VT220 and
// Linux console key sequences, UTF-8 text, SGR (1006) and X10 mouse reports, and the answers
// to the queries the host sends at start-up.
#pragma once

#include "platform/platform.h"

#include <string>
#include <string_view>

struct TerminalEvent {
    enum class Kind { key, mouse, reply };
    Kind kind = Kind::key;
    KeyPress key;
    // Mouse: the cell it is over (1-based), and the button that went down or up.
    int column = 0, row = 0;
    enum class Button { none, left, middle, right, all };
    Button button = Button::none;
    bool pressed = false; // with a button: down (true) or up (false)
    // Reply: the whole sequence, such as "\x1b[?62;4c".
    std::string reply;
};

// A byte stream in, events out. Bytes that may still grow into a sequence (a lone Esc, half a
// sequence or half a UTF-8 character) are held until more come or the host gives up waiting.
class InputDecoder {
  public:
    void feed(std::string_view bytes);
    // The next complete event; false when none is complete yet.
    bool next(TerminalEvent& event);
    // True while held bytes wait for the rest of a sequence.
    bool holding() const { return at < pending.size(); }
    // No more is coming soon: the held bytes count as they stand (a lone Esc is the Esc key).
    void giveUp() { final = true; }

  private:
    std::string pending;
    size_t at = 0;
    bool final = false;
};
