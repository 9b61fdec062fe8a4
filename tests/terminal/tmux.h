// A private tmux server for one test: a pane of a set size running a command, driven with
// send-keys and read with capture-pane.
#pragma once

#include "tests/support/support.h"

#include <string>
#include <vector>

// One cell of the pane as capture-pane -e gives it.
struct PaneCell {
    char32_t glyph = ' ';
    uint32_t foreground = 0xFF000000; // 0x00RRGGBB, or 0xFF000000 for the terminal's own
    uint32_t background = 0xFF000000;
};
using PaneCells = std::vector<std::vector<PaneCell>>; // [row][column]

class Tmux {
  public:
    // Starts the server with a detached session whose one pane runs `command` in `cwd`.
    Tmux(int columns, int rows, const fs::path& cwd, const std::string& command);
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // The pane's text, one line a row, trailing blanks dropped.
    std::string text();
    // The pane's cells with their colours.
    PaneCells cells(int columns, int rows);
    // Keys by tmux's names (Enter, Escape, F1, Right, C-z) and text typed as it stands.
    void keys(const std::vector<std::string>& names);
    void type(const std::string& text);
    // A format of display-message, such as "#{alternate_on}".
    std::string query(const std::string& format);
    void resize(int columns, int rows);
    // The process the pane runs (its shell).
    int panePid();

  private:
    std::string run(std::vector<std::string> arguments);
    std::string socket;
};

// The rows of a text, one a line.
std::vector<std::string> lines(const std::string& text);
