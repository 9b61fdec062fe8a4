/*
 * Plays a script to the program in place of a person at the keyboard and mouse. Each time the
 * program polls and finds no key, keyPollEmpty carries out lines until one counts as a keyboard
 * event or an idle poll; mouse lines and snapshot lines run straight on to the next. The position
 * in the script and the idle count live in the host between polls. programEnding writes the end
 * files the options name.
 */
#include "hosts/headless/script.h"

#include "hosts/snapshots.h"
#include "platform/failure.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char above 127 may have, hence the
    // unsigned char.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

bool keyByName(const std::string& name, KeyPress& key, bool& modifier) {
    static const std::map<std::string, KeyPress> named = {
        {"enter", characterKey(keys::enter)},   {"esc", characterKey(keys::escape)},
        {"escape", characterKey(keys::escape)}, {"backspace", characterKey(keys::backspace)},
        {"tab", characterKey(keys::tab)},       {"ctrl+c", characterKey(keys::ctrlC)},
        {"space", characterKey(' ')},           {"f1", extendedKey(keys::f1)},
        {"f2", extendedKey(keys::f2)},          {"f3", extendedKey(keys::f3)},
        {"f4", extendedKey(keys::f4)},          {"f5", extendedKey(keys::f5)},
        {"f6", extendedKey(keys::f6)},          {"f7", extendedKey(keys::f7)},
        {"f8", extendedKey(keys::f8)},          {"f9", extendedKey(keys::f9)},
        {"f10", extendedKey(keys::f10)},        {"f11", extendedKey(keys::f11)},
        {"f12", extendedKey(keys::f12)},        {"up", extendedKey(keys::up)},
        {"down", extendedKey(keys::down)},      {"left", extendedKey(keys::left)},
        {"right", extendedKey(keys::right)},    {"home", extendedKey(keys::home)},
        {"end", extendedKey(keys::end)},        {"pgup", extendedKey(keys::pageUp)},
        {"pgdn", extendedKey(keys::pageDown)},  {"ins", extendedKey(keys::insert)},
        {"del", extendedKey(keys::del)},
    };
    std::string n = lower(name);
    // A modifier is a known name but leaves key untouched, so the caller must check modifier
    // before using key.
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
    // Idle polls still owed are used up before another line is read.
    if (idleLeft > 0) {
        --idleLeft;
        return;
    }
    while (next < lines.size()) {
        // next moves on before the line is carried out, so no line runs twice.
        if (carryOut(m, lines[next++]))
            return;
    }
    platformFailure("input ended");
}

bool ScriptHost::carryOut(Machine& m, const std::string& line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#')
        return false;
    size_t space = line.find(' ', start);
    std::string verb =
        lower(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
    // Only the one space after the verb is dropped: "text  hi" types a space, then "hi".
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    // A script with CR LF line ends would otherwise type a carriage return at the end of its text.
    if (!rest.empty() && rest.back() == '\r')
        rest.pop_back();
    std::istringstream words(rest);
    if (verb == "text") {
        for (char c : rest)
            m.keyboard.push(characterKey(uint8_t(c)));
        // Text without characters pushes no key, so the next line is carried out in the same poll.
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
        // Each mouse line states both buttons afresh: "mouse 10 20 left" presses the left one, and
        // "mouse 10 20" releases both. Other words are ignored.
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
        // The current poll is the first of the count: "idle 3" returns now and leaves two more.
        idleLeft = n - 1;
        return true;
    }
    std::string file;
    // The name ends at the first white space, so a file name with a space cannot be given.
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
    // An empty path means the option was not given, and that file is skipped.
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
