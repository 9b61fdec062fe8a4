/*
 * Finds out which picture protocol a terminal speaks and encodes pictures for it. abilityQuestions
 * decides what may be asked, abilityQueries writes the questions, and noteAnswers cuts the
 * returned bytes into single answers that noteAnswer records in a TerminalAbilities. choosePixels
 * reads that record, so it is meaningful only once the answers are in. sixelImage and kittyImage
 * are independent of it and return complete escape sequences as strings.
 */
#include "ground/terminal_pixels.h"

#include <map>
#include <vector>
#include <zlib.h>

namespace {

// The numbers of a CSI answer between its introducer (and marker) and its final letter.
std::vector<int> numbers(std::string_view body) {
    // Starts with one zero, so an empty body gives {0} and ";5" gives {0, 5}. A number takes no
    // more digits once it reaches 100000, which keeps it at 999999 or less and clear of overflow.
    std::vector<int> out(1, 0);
    for (char c : body) {
        if (c == ';')
            out.push_back(0);
        else if (c >= '0' && c <= '9' && out.back() < 100000)
            out.back() = out.back() * 10 + (c - '0');
    }
    return out;
}

void number(std::string& out, int n) {
    out += std::to_string(n);
}

// A sixel colour level is a percentage.
int percent(uint32_t level) {
    // Adding 127 rounds to the nearest percent: 170 gives 17127 / 255 = 67, where plain division
    // would give 66.
    return int((level * 100 + 127) / 255);
}

// One run of the same sixel character, shortened with the repeat introducer when it pays.
void run(std::string& out, char c, int count) {
    // At four the repeat form is shorter ("!4~" against "~~~~"); at three both take three
    // characters.
    if (count >= 4) {
        out += '!';
        number(out, count);
        out += c;
    } else {
        out.append(size_t(count), c);
    }
}

const char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const uint8_t* data, size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    // Three bytes make four digits, and a short last group is filled up with =: the single byte 77
    // becomes "TQ==".
    for (size_t i = 0; i < size; i += 3) {
        uint32_t n = uint32_t(data[i]) << 16;
        if (i + 1 < size)
            n |= uint32_t(data[i + 1]) << 8;
        if (i + 2 < size)
            n |= data[i + 2];
        out += base64Digits[n >> 18 & 63];
        out += base64Digits[n >> 12 & 63];
        out += i + 1 < size ? base64Digits[n >> 6 & 63] : '=';
        out += i + 2 < size ? base64Digits[n & 63] : '=';
    }
    return out;
}

} // namespace

AbilityQuestions abilityQuestions(const char* term, bool multiplexed) {
    // An unset TERM counts as an empty name, which matches no prefix and so is still asked.
    std::string_view name = term ? term : "";
    if (name.starts_with("linux"))
        return {false, false};
    return {true, !multiplexed && !name.starts_with("screen") && !name.starts_with("tmux")};
}

std::string abilityQueries(bool askKitty) {
    std::string q;
    // The number 31 comes back in the reply, and noteAnswer looks for it; change both together.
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
        // Once set, kitty stays set: a later graphics reply without OK does not clear it.
        a.kitty = a.kitty ||
                  (semicolon != std::string_view::npos && reply.substr(semicolon + 1, 2) == "OK" &&
                   reply.find("i=31") != std::string_view::npos);
        return false;
    }
    if (reply.size() < 4 || reply.substr(0, 2) != "\x1b[")
        return false;
    char final = reply.back();
    bool privateMarker = reply[2] == '?';
    // Cuts off the introducer, the marker and the final letter: "62;4" is left of ESC [ ? 62;4 c.
    // The size check above keeps the length from going below zero.
    std::string_view body =
        reply.substr(privateMarker ? 3 : 2, reply.size() - (privateMarker ? 4 : 3));
    std::vector<int> n = numbers(body);
    if (privateMarker && final == 'c') {
        // The first number is the terminal's class, not a feature, so the search for 4 starts at
        // the second.
        for (size_t i = 1; i < n.size(); ++i)
            a.sixel = a.sixel || n[i] == 4;
        return true;
    }
    // The second number is a status, 0 for success. An error reply leaves sixelRegisters at 0, as
    // if nothing had been said.
    if (privateMarker && final == 'S' && n.size() >= 3 && n[0] == 1 && n[1] == 0) {
        a.sixelRegisters = n[2];
        return false;
    }
    if (!privateMarker && final == 't' && n.size() >= 3 && n[0] == 6) {
        // The height comes before the width: 6;16;8 means cells 16 high and 8 wide.
        a.cellHeight = n[1];
        a.cellWidth = n[2];
    }
    return false;
}

bool noteAnswers(std::string_view bytes, TerminalAbilities& a) {
    bool last = false;
    for (size_t at = bytes.find('\x1b'); at != std::string_view::npos;
         at = bytes.find('\x1b', at + 1)) {
        std::string_view rest = bytes.substr(at);
        size_t end = std::string_view::npos;
        if (rest.starts_with("\x1b_")) {
            size_t terminator = rest.find("\x1b\\");
            end = terminator == std::string_view::npos ? terminator : terminator + 2;
        } else if (rest.starts_with("\x1b[")) {
            // Parameter bytes lie below 0x40, so the first byte from 0x40 to 0x7E ends the
            // sequence.
            for (size_t i = 2; i < rest.size() && end == std::string_view::npos; ++i)
                if (rest[i] >= 0x40 && rest[i] <= 0x7E)
                    end = i + 1;
        }
        // An answer cut short is not kept for the next call; the search moves on to the next
        // escape byte.
        if (end == std::string_view::npos)
            continue;
        // noteAnswer stands before the || so that it still runs for answers that follow the device
        // attributes.
        last = noteAnswer(rest.substr(0, end), a) || last;
        // Leaves at on the answer's last byte, and the loop's at + 1 then starts just past it.
        at += end - 1;
    }
    return last;
}

PixelProtocol choosePixels(const TerminalAbilities& a) {
    if (a.cellWidth <= 0 || a.cellHeight <= 0)
        return PixelProtocol::none;
    if (a.kitty)
        return PixelProtocol::kitty;
    // A count of 0 means the terminal gave none, and sixel is then accepted on its device
    // attributes alone; a stated count of 16 is refused.
    if (a.sixel && (a.sixelRegisters == 0 || a.sixelRegisters >= 256))
        return PixelProtocol::sixel;
    return PixelProtocol::none;
}

std::string sixelImage(const std::vector<uint32_t>& pixels, int width, int firstRow, int endRow) {
    // The colour registers: one for each colour the rows hold (the picture has at most the
    // 256 of the palette and the pointer's two; past 256 the last ones share a register).
    std::map<uint32_t, int> registers;
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = 0; x < width; ++x)
            registers.emplace(pixels[size_t(y) * width + x], 0);
    }
    std::string out = "\x1bP0;1;0q\"1;1;";
    number(out, width);
    out += ';';
    number(out, endRow - firstRow);
    int next = 0;
    for (auto& [colour, index] : registers) {
        // Registers are numbered in ascending order of colour value. The 256th colour defines
        // register 255; later ones get that index too, but skip the definition so that they do not
        // overwrite it.
        index = std::min(next++, 255);
        if (index < next - 1)
            continue;
        out += '#';
        number(out, index);
        out += ";2;";
        number(out, percent(colour >> 16 & 255));
        out += ';';
        number(out, percent(colour >> 8 & 255));
        out += ';';
        number(out, percent(colour & 255));
    }
    std::vector<uint8_t> bits(static_cast<size_t>(width));
    std::vector<int> colourAt(static_cast<size_t>(width) * 6);
    // A sixel character covers six rows, so 20 rows make bands of 6, 6, 6 and 2.
    for (int band = firstRow; band < endRow; band += 6) {
        int bandRows = std::min(6, endRow - band);
        std::map<int, bool> used;
        for (int k = 0; k < bandRows; ++k) {
            for (int x = 0; x < width; ++x) {
                int index = registers[pixels[size_t(band + k) * width + x]];
                colourAt[size_t(k) * width + x] = index;
                used[index] = true;
            }
        }
        bool first = true;
        for (auto& [index, unused] : used) {
            (void)unused;
            if (!first)
                out += '$'; // back to the start of the band for the next colour
            first = false;
            out += '#';
            number(out, index);
            // One past the last column holding this colour; the blank columns after it are not
            // written.
            int end = 0;
            for (int x = 0; x < width; ++x) {
                uint8_t b = 0;
                // Bit k stands for row k from the top of the band. Rows 0 and 2 give 1 + 4 = 5,
                // sent as character 63 + 5, "D".
                for (int k = 0; k < bandRows; ++k)
                    b |= uint8_t((colourAt[size_t(k) * width + x] == index) << k);
                bits[size_t(x)] = b;
                if (b)
                    end = x + 1;
            }
            for (int x = 0; x < end;) {
                int y = x;
                while (y < end && bits[size_t(y)] == bits[size_t(x)])
                    ++y;
                run(out, char(63 + bits[size_t(x)]), y - x);
                x = y;
            }
        }
        out += '-';
    }
    out += "\x1b\\";
    return out;
}

std::string kittyImage(const std::vector<uint32_t>& pixels, int width, int height, int imageId) {
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    // compressBound gives room for the worst case; compress2 then lowers packedSize to the bytes
    // really used, and only those are encoded.
    uLongf packedSize = compressBound(uLong(rgb.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, rgb.data(), uLong(rgb.size()), 1);
    std::string payload = base64(packed.data(), packedSize);
    // No answers, and the cursor stays.
    std::string out;
    constexpr size_t chunk = 4096;
    // The size is a multiple of 4, so no base64 group is split between chunks. Only the first
    // chunk carries the picture's keys, and the at == 0 test sends one even for an empty payload.
    for (size_t at = 0; at < payload.size() || at == 0; at += chunk) {
        bool more = at + chunk < payload.size();
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,f=24,o=z,";
            if (imageId > 0) {
                out += "i=";
                number(out, imageId);
                out += ",p=1,";
            }
            out += "q=2,C=1,s=";
            number(out, width);
            out += ",v=";
            number(out, height);
            out += ',';
        }
        out += more ? "m=1;" : "m=0;";
        out.append(payload, at, chunk);
        out += "\x1b\\";
    }
    return out;
}
