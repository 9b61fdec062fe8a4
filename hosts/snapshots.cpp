/*
 * Each writer turns one view of the machine into a file. writeDump and writeScreen build the whole
 * content in memory and pass it to writeBytes, writeShot draws the display and encodes it as PNG,
 * and writeReport prints counters as text. The first three report an output error through
 * platformFailure; writeReport just returns when its file cannot be opened.
 */
#include "hosts/snapshots.h"

#include "ground/png.h"
#include "platform/failure.h"
#include "platform/machine/render.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Through stdio rather than iostreams, whose locale machinery would be most of the web page's
// download (the page dumps its screen with these for its tests).
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool written =
        out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so a full disk can first show here and
    // counts as a failed write.
    if (out != nullptr && std::fclose(out) != 0)
        written = false;
    if (!written)
        platformFailure("cannot write " + path);
}

} // namespace

void writeDump(const std::string& path, const Machine& m) {
    const Video& v = m.video;
    std::vector<uint8_t> bytes{uint8_t(v.mode)};
    if (v.mode == VideoMode::colour320x200) {
        // The same buffer holds the wider two-colour picture too, so the copy stops at this mode's
        // own size.
        bytes.insert(bytes.end(), v.frame.begin(), v.frame.begin() + frameWidth * frameHeight);
        for (const auto& c : v.dac)
            bytes.insert(bytes.end(), c.begin(), c.end());
    } else if (v.mode == VideoMode::text80x25) {
        for (const TextCell& c : v.text) {
            bytes.push_back(c.character);
            bytes.push_back(c.attribute);
        }
        bytes.push_back(uint8_t(v.cursorRow));
        bytes.push_back(uint8_t(v.cursorColumn));
    } else {
        for (int i = 0; i < monoWidth * frameHeight; i += 8) {
            uint8_t packed = 0;
            // Any nonzero pixel sets its bit: with only the first and last of eight set, the byte
            // is 0x80 | 0x01 = 0x81.
            for (int b = 0; b < 8; ++b)
                packed |= v.frame[i + b] ? uint8_t(0x80 >> b) : 0;
            bytes.push_back(packed);
        }
    }
    writeBytes(path, bytes);
}

void writeScreen(const std::string& path, const Machine& m) {
    const Video& v = m.video;
    std::vector<uint8_t> bytes;
    if (v.mode != VideoMode::text80x25) {
        std::string note = "(the screen is in a graphics mode)\n";
        bytes.assign(note.begin(), note.end());
    } else {
        for (int row = 1; row <= textRows; ++row) {
            // cell() counts from 1. Characters go out as raw code page bytes, so each line is 81
            // bytes with its newline.
            for (int col = 1; col <= textColumns; ++col)
                bytes.push_back(v.cell(row, col).character);
            bytes.push_back('\n');
        }
    }
    writeBytes(path, bytes);
}

void writeShot(const std::string& path, const Machine& m) {
    auto image = std::make_unique<DisplayImage>();
    renderDisplay(m, *image);
    std::string why;
    if (!writePng(path, displayWidth, displayHeight, image->data(), why))
        platformFailure("cannot write " + path + ": " + why);
}

void writeReport(const std::string& path, const Machine& m) {
    const MachineCounters& c = m.counters;
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr)
        return;
    // The subtraction is unsigned: a highest below the lowest would wrap to a huge spread, so that
    // case prints 0.
    std::fprintf(out,
                 "key-polls %" PRId64 "\nmouse-interrupts %" PRId64 "\nvector-reads %" PRId64
                 "\nstack-spread %" PRIuPTR "\n",
                 c.keyPolls, c.mouseInterrupts, c.vectorReads,
                 c.highestStack >= c.lowestStack ? c.highestStack - c.lowestStack : 0);
    std::fclose(out);
}
