/*
 * Plays a script into the emulated PC, a step each time the program polls the keyboard and finds
 * it empty. A poll carries out lines until one uses the poll up, by giving keys or by idling;
 * mouse lines and snapshots do not, so they take effect together with the line that follows. When
 * the lines run out, the next poll raises a platform failure, which ends the run. The files asked
 * for by the options are written at the end, from the machine as it then stands.
 */
#include "platform/hosts/headless/script.h"

#include "platform/failure.h"
#include "platform/hosts/headless/snapshots.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

std::string lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

KeyPress character(uint8_t c) {
    return {true, c, 0};
}
KeyPress extended(uint8_t scan) {
    return {true, 0, scan};
}

} // namespace

// Three outcomes, whatever the case of the name: false for an unknown name; true with modifier set
// and key left untouched; true with key filled in. A caller must look at modifier before it uses
// key. Single letters are not in the table; they are typed with a text line.
bool keyByName(const std::string& name, KeyPress& key, bool& modifier) {
    static const std::map<std::string, KeyPress> named = {
        {"enter", character(keys::enter)},   {"esc", character(keys::escape)},
        {"escape", character(keys::escape)}, {"backspace", character(keys::backspace)},
        {"tab", character(keys::tab)},       {"ctrl+c", character(keys::ctrlC)},
        {"space", character(' ')},           {"f1", extended(keys::f1)},
        {"f2", extended(keys::f2)},          {"f3", extended(keys::f3)},
        {"f4", extended(keys::f4)},          {"f5", extended(keys::f5)},
        {"f6", extended(keys::f6)},          {"f7", extended(keys::f7)},
        {"f8", extended(keys::f8)},          {"f9", extended(keys::f9)},
        {"f10", extended(keys::f10)},        {"f11", extended(keys::f11)},
        {"f12", extended(keys::f12)},        {"up", extended(keys::up)},
        {"down", extended(keys::down)},      {"left", extended(keys::left)},
        {"right", extended(keys::right)},    {"home", extended(keys::home)},
        {"end", extended(keys::end)},        {"pgup", extended(keys::pageUp)},
        {"pgdn", extended(keys::pageDown)},  {"ins", extended(keys::insert)},
        {"del", extended(keys::del)},
    };
    std::string n = lower(name);
    modifier = n == "shift" || n == "ctrl" || n == "alt";
    if (modifier)
        return true;
    auto found = named.find(n);
    if (found == named.end())
        return false;
    key = found->second;
    return true;
}

ScriptHost::ScriptHost(std::vector<std::string> scriptLines, HeadlessOptions opts)
    : lines(std::move(scriptLines)), options(std::move(opts)) {}

void ScriptHost::keyPollEmpty(Machine& m) {
    // The polls still owed to an idle line are used up before another line is read.
    if (idleLeft > 0) {
        --idleLeft;
        return;
    }
    while (next < lines.size()) {
        if (carryOut(m, lines[next++]))
            return;
    }
    platformFailure("input ended");
}

// True means that the poll is used up and the program gets to run before the next line; false lets
// keyPollEmpty go straight on.
bool ScriptHost::carryOut(Machine& m, const std::string& line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#')
        return false;
    size_t space = line.find(' ', start);
    std::string verb =
        lower(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
    // Everything after the first space is kept, further spaces included, since a text line types
    // them as they stand.
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    // A script with CR LF line ends leaves the CR on the line, and a text line would type it.
    if (!rest.empty() && rest.back() == '\r')
        rest.pop_back();
    std::istringstream words(rest);
    if (verb == "text") {
        for (char c : rest)
            m.keyboard.push(character(uint8_t(c)));
        // No Enter is added to the text; that takes a key line of its own. An empty text gives no
        // key, so it must not use the poll up.
        return !rest.empty();
    }
    if (verb == "key") {
        std::string name;
        words >> name;
        KeyPress key;
        bool modifier = false;
        if (!keyByName(name, key, modifier))
            platformFailure("script: no key is called \"" + name + "\"");
        if (!modifier)
            m.keyboard.push(key);
        return true; // a modifier alone is a key event that gives no key
    }
    if (verb == "mouse") {
        int x = 0, y = 0;
        if (!(words >> x >> y))
            platformFailure("script: mouse needs X and Y: " + line);
        // Buttons that the line does not name are released. A click is thus a line with "left" and
        // a later one without it, and an idle line between them gives the program a poll with the
        // button down.
        bool left = false, right = false;
        std::string button;
        while (words >> button) {
            left |= lower(button) == "left";
            right |= lower(button) == "right";
        }
        m.mouse.moveTo(x, y);
        m.mouse.setButtons(left, right);
        return false;
    }
    if (verb == "idle") {
        long n = 0;
        if (!(words >> n) || n < 0)
            platformFailure("script: idle needs a count: " + line);
        if (n == 0)
            return false;
        // This poll is the first of the n: "idle 3" leaves 2, the next two polls bring that to 0,
        // and the fourth reads the next line.
        idleLeft = n - 1;
        return true;
    }
    std::string file;
    words >> file;
    if (verb == "shot")
        writeShot(file, m);
    else if (verb == "dump")
        writeDump(file, m);
    else if (verb == "screen")
        writeScreen(file, m);
    else
        platformFailure("script: unknown line: " + line);
    return false;
}

void ScriptHost::programEnding(Machine& m, int) {
    if (!options.endScreen.empty())
        writeScreen(options.endScreen, m);
    if (!options.endDump.empty())
        writeDump(options.endDump, m);
    if (!options.endShot.empty())
        writeShot(options.endShot, m);
    if (!options.endReport.empty())
        writeReport(options.endReport, m);
    std::fflush(stdout);
}
