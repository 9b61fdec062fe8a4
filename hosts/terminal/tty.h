// The terminal the program runs in: taken over (raw keys, the alternate screen, mouse
// reports) and always given back as it was, on every end of the program, on a crash signal,
// on Ctrl+Z and when a stopped job goes on.
#pragma once

#include "hosts/terminal/terminal.h"

#include <string>
#include <string_view>

struct TerminalSize {
    int columns = 80, rows = 24;
    int pixelWidth = 0, pixelHeight = 0; // 0 when the terminal does not say
};

// Takes the terminal over; false (with the reason) when it cannot. Until the session ends,
// what the program writes to standard error is kept and shown after the terminal is back.
bool startTerminalSession(std::string& why);
// Gives the terminal back, writes `farewell` on its own screen (the program's last words), and
// shows what was kept of standard error. Safe to call twice, and (with no farewell) from a
// signal handler.
void endTerminalSession(std::string_view farewell = {});

void writeTerminal(std::string_view bytes);
enum class TerminalInput { nothing, some, gone };
// Waits up to `timeoutMs` for input (0: only what is there) and appends what came. Gone: the
// terminal hung up.
TerminalInput readTerminal(std::string& into, int timeoutMs);
TerminalSize terminalSize();

// What the signal handlers saw since the last look: the terminal changed size, or the job
// went on after a stop (the terminal is taken over again, its screen unknown).
bool takeResized();
bool takeResumed();
