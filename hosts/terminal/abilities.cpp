/*
 * Builds the start-up queries, folds the replies into a TerminalAbilities and picks a protocol
 * from it. noteAnswer expects one whole reply per call, and choosePixels is meaningful once it has
 * returned true.
 */
#include "hosts/terminal/abilities.h"

#include <vector>

namespace {

// The numbers of a CSI answer between its introducer (and marker) and its final letter.
std::vector<int> numbers(std::string_view body) {
    // Starting with one zero makes an empty field count as 0: "6;;8" gives 6, 0, 8.
    std::vector<int> out(1, 0);
    for (char c : body) {
        // Digits are dropped once a value reaches 100000, so it stays below 1000000 and cannot
        // overflow.
        if (c == ';')
            out.push_back(0);
        else if (c >= '0' && c <= '9' && out.back() < 100000)
            out.back() = out.back() * 10 + (c - '0');
    }
    return out;
}

} // namespace

std::string abilityQueries(bool askKitty) {
    std::string q;
    if (askKitty)
        q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    q += "\x1b[16t";     // the cell's size in pixels
    q += "\x1b[?1;1;0S"; // how many sixel colour registers
    q += "\x1b[c";       // the device attributes
    return q;
}

bool noteAnswer(std::string_view reply, TerminalAbilities& a) {
    if (reply.substr(0, 3) == "\x1b_G") {
        size_t semicolon = reply.find(';');
        a.kitty = a.kitty ||
                  (semicolon != std::string_view::npos && reply.substr(semicolon + 1, 2) == "OK" &&
                   reply.find("i=31") != std::string_view::npos);
        return false;
    }
    if (reply.size() < 4 || reply.substr(0, 2) != "\x1b[")
        return false;
    char final = reply.back();
    bool privateMarker = reply[2] == '?';
    // The size check above keeps this length from wrapping. ESC [6;16;8t leaves "6;16;8": height
    // 16, width 8.
    std::string_view body =
        reply.substr(privateMarker ? 3 : 2, reply.size() - (privateMarker ? 4 : 3));
    std::vector<int> n = numbers(body);
    if (privateMarker && final == 'c') {
        // The first number is the terminal's class, not a feature, so a 4 there does not count.
        for (size_t i = 1; i < n.size(); ++i)
            a.sixel = a.sixel || n[i] == 4;
        return true;
    }
    // The second number is the status; on an error the count stays 0.
    if (privateMarker && final == 'S' && n.size() >= 3 && n[0] == 1 && n[1] == 0) {
        a.sixelRegisters = n[2];
        return false;
    }
    if (!privateMarker && final == 't' && n.size() >= 3 && n[0] == 6) {
        a.cellHeight = n[1];
        a.cellWidth = n[2];
    }
    return false;
}

PixelProtocol choosePixels(const TerminalAbilities& a) {
    if (a.cellWidth <= 0 || a.cellHeight <= 0)
        return PixelProtocol::None;
    if (a.kitty)
        return PixelProtocol::Kitty;
    // A count of 0 means no answer and is accepted; a stated 16 rules sixel out.
    if (a.sixel && (a.sixelRegisters == 0 || a.sixelRegisters >= 256))
        return PixelProtocol::Sixel;
    return PixelProtocol::None;
}
