/*
 * Keeps one counting line at the bottom of the terminal by erasing it before other text and
 * drawing it again after. `drawn` records whether there is a line to erase or to end.
 */
#include "convert/progress.h"

#include "ground/safe_file.h"

#include <cstdio>
#include <unistd.h>

namespace {

// A batch of more than this many pictures shows its progress on a terminal.
constexpr size_t quietBatch = 4;

} // namespace

Progress::Progress(size_t total, bool wanted)
    : total(total), shown(wanted && total > quietBatch && ::isatty(STDERR_FILENO)) {}

void Progress::say(const std::string& line) {
    clear();
    sayOnce(line);
    draw();
}

void Progress::print(const std::string& lines) {
    bool sameTerminal = shown && ::isatty(STDOUT_FILENO);
    if (sameTerminal)
        clear();
    // Flushed before the redraw, or buffered lines could land after the progress line on the same
    // terminal.
    std::fputs(lines.c_str(), stdout);
    std::fflush(stdout);
    if (sameTerminal)
        draw();
}

void Progress::step() {
    ++done;
    draw();
}

void Progress::finish() {
    if (shown && drawn)
        writeAll(STDERR_FILENO, "\n");
    drawn = false;
}

void Progress::draw() {
    if (!shown)
        return;
    // The carriage return overwrites the old count, which is never longer than the new one.
    writeAll(STDERR_FILENO, "\rconverting: " + std::to_string(done) + " of " +
                                std::to_string(total) + " pictures");
    drawn = true;
}

void Progress::clear() {
    if (shown && drawn)
        writeAll(STDERR_FILENO, "\r\x1b[K");
    drawn = false;
}
