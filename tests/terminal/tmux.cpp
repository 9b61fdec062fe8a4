/*
 * Runs a tmux server for one test by starting the tmux program once for each request, with a
 * socket name tying the requests to the same server. Keys, text, resizing and queries each become
 * one command, and its output is the answer. To read colours, the captured text is walked in
 * order: colour sequences change a running pen, and each decoded character goes into the grid with
 * the pen's colours.
 */
#include "tests/terminal/tmux.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

namespace {

const char* const tmuxProgram = "/usr/bin/tmux";

// Decodes one UTF-8 character and moves `at` past it; `at` must be inside the string. For E2 96 80
// the lead byte gives length 3 and the value 2, and the next two bytes make it 0x2580.
char32_t nextCharacter(const std::string& s, size_t& at) {
    unsigned char lead = s[at];
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
    char32_t u = length == 1 ? lead : char32_t(lead & (0x7F >> length));
    for (int i = 1; i < length && at + i < s.size(); ++i)
        u = u << 6 | (static_cast<unsigned char>(s[at + i]) & 0x3F);
    at += length;
    return u;
}

// One SGR sequence's parameters applied to the colours.
void applySgr(const std::string& parameters, PaneCell& pen) {
    std::vector<int> p;
    std::istringstream in(parameters);
    // An empty parameter counts as 0, and so does an empty list, so a bare ESC[m resets both
    // colours.
    for (std::string part; std::getline(in, part, ';');)
        p.push_back(part.empty() ? 0 : std::stoi(part));
    if (p.empty())
        p.push_back(0);
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == 0) {
            pen.foreground = pen.background = 0xFF000000;
        } else if (p[i] == 39) {
            pen.foreground = 0xFF000000;
        } else if (p[i] == 49) {
            pen.background = 0xFF000000;
        } else if ((p[i] == 38 || p[i] == 48) && i + 4 < p.size() && p[i + 1] == 2) {
            uint32_t c = uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 8 | uint32_t(p[i + 4]);
            (p[i] == 38 ? pen.foreground : pen.background) = c;
            // Skips the colour's own numbers, which would otherwise be read as codes: in
            // 38;2;0;128;0 the zeros would reset the pen.
            i += 4;
        }
    }
}

} // namespace

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

Tmux::Tmux(int columns, int rows, const fs::path& cwd, const std::string& command) {
    static int counter = 0;
    // The process id keeps test processes apart, and the counter keeps servers within one process
    // apart.
    socket = "tg-terminal-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // Reading /dev/null as the configuration keeps the user's own tmux settings out of the test.
    run({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(columns), "-y",
         std::to_string(rows), "-c", cwd.string(), command});
}

Tmux::~Tmux() {
    run({"kill-server"});
}

std::string Tmux::run(std::vector<std::string> arguments) {
    std::vector<std::string> argv = {tmuxProgram, "-L", socket};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProgramResult r = runProgramIn(fs::temp_directory_path(), argv);
    return r.output;
}

std::string Tmux::text() {
    return run({"capture-pane", "-p"});
}

PaneCells Tmux::cells(int columns, int rows) {
    // -e keeps the colour sequences and -N the trailing blanks, whose background colour is part of
    // the picture.
    std::string captured = run({"capture-pane", "-p", "-e", "-N"});
    PaneCells out(static_cast<size_t>(rows), std::vector<PaneCell>(static_cast<size_t>(columns)));
    // Declared outside the loop, so colours carry over from one line to the next.
    PaneCell pen;
    int row = 0;
    for (const std::string& line : lines(captured)) {
        if (row >= rows)
            break;
        int column = 0;
        for (size_t at = 0; at < line.size();) {
            if (line[at] == '\x1b' && at + 1 < line.size() && line[at + 1] == '[') {
                size_t end = line.find_first_of(
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", at + 2);
                if (end == std::string::npos)
                    break;
                if (line[end] == 'm')
                    applySgr(line.substr(at + 2, end - at - 2), pen);
                at = end + 1;
                continue;
            }
            char32_t glyph = nextCharacter(line, at);
            if (column < columns) {
                PaneCell cell = pen;
                cell.glyph = glyph;
                out[size_t(row)][size_t(column)] = cell;
            }
            ++column;
        }
        ++row;
    }
    return out;
}

void Tmux::keys(const std::vector<std::string>& names) {
    std::vector<std::string> arguments = {"send-keys"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    run(arguments);
}

void Tmux::type(const std::string& text) {
    // With -l a text such as "Enter" is typed letter by letter, not pressed as a key.
    run({"send-keys", "-l", text});
}

std::string Tmux::query(const std::string& format) {
    std::string answer = run({"display-message", "-p", format});
    while (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return answer;
}

void Tmux::resize(int columns, int rows) {
    run({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

int Tmux::panePid() {
    return std::stoi(query("#{pane_pid}"));
}
