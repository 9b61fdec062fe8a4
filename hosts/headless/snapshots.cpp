/*
 * Saves a machine's state to files: the video contents in binary, the screen as characters, the
 * display as a PNG, and the counters as lines of a name and a number. The dump and the character
 * screen choose their form by video mode, gather their bytes in memory and pass them to
 * writeBytes; the PNG is drawn by renderDisplay first. The machine is only read.
 */
#include "hosts/headless/snapshots.h"

#include "ground/png.h"
#include "platform/failure.h"
#include "platform/machine/render.h"

#include <fstream>
#include <memory>
#include <vector>

namespace {

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // One test after the write also covers a file that could not be opened, since the stream is
    // then already in a failed state.
    if (!out)
        platformFailure("cannot write " + path);
}

} // namespace

// The leading mode byte tells a reader which of the three layouts follows; no length is written.
void writeDump(const std::string& path, const Machine& m) {
    const Video& v = m.video;
    std::vector<uint8_t> bytes{uint8_t(v.mode)};
    if (v.mode == VideoMode::Colour320x200) {
        bytes.insert(bytes.end(), v.frame.begin(), v.frame.begin() + frameWidth * frameHeight);
        for (const auto& c : v.dac)
            bytes.insert(bytes.end(), c.begin(), c.end());
    } else if (v.mode == VideoMode::Text80x25) {
        for (const TextCell& c : v.text) {
            bytes.push_back(c.character);
            bytes.push_back(c.attribute);
        }
        bytes.push_back(uint8_t(v.cursorRow));
        bytes.push_back(uint8_t(v.cursorColumn));
    } else {
        for (int i = 0; i < monoWidth * frameHeight; i += 8) {
            uint8_t packed = 0;
            // The leftmost of eight pixels goes into the top bit, and a nonzero pixel counts as
            // set: 1 0 0 0 0 0 0 1 gives 0x81.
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
    if (v.mode != VideoMode::Text80x25) {
        std::string note = "(the screen is in a graphics mode)\n";
        bytes.assign(note.begin(), note.end());
    } else {
        // Cells are addressed from 1. Trailing blanks stay and the codes are not converted, so a
        // row is textColumns bytes and a line feed.
        for (int row = 1; row <= textRows; ++row) {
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
    std::ofstream out(path);
    // The spread is written as 0 when the highest mark lies below the lowest, not as a negative or
    // wrapped difference.
    out << "key-polls " << c.keyPolls << "\n"
        << "mouse-interrupts " << c.mouseInterrupts << "\n"
        << "vector-reads " << c.vectorReads << "\n"
        << "stack-spread " << (c.highestStack >= c.lowestStack ? c.highestStack - c.lowestStack : 0)
        << "\n";
}
