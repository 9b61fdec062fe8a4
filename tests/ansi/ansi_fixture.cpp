/*
 * Sets up an emulated machine for a test, fills it with a picture made of chosen text cells, and
 * reads back what is left on the screen and on disk. Cells become colour indices through indexFor,
 * which enters a candidate and a match for each new one; the pixels then pass through the emulated
 * screen into PictureCapture, and the preview is redrawn. SetUp fills the shared tables and the
 * preview window before its first capture, so that the redraw finds them ready.
 */
#include "tests/ansi/ansi_fixture.h"

#include "ground/font.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "viewer/mouse.h"
#include "viewer/preview.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Every pixel must agree, ink as the colour and ground as 0, with the highest bit of a glyph byte
// leftmost. A single stray pixel makes the match fail.
bool glyphMatches(const Frame& frame, int x0, int y0, int colour, int character) {
    for (int r = 0; r < 8; ++r) {
        uint8_t bits = font8x8[character * 8 + r];
        for (int c = 0; c < 8; ++c) {
            uint8_t pixel = frame[(y0 + r) * 320 + x0 + c];
            bool ink = (bits & (0x80 >> c)) != 0;
            if (pixel != (ink ? colour : 0))
                return false;
        }
    }
    return true;
}

} // namespace

std::string gridRow(const Frame& frame, int row, int colour) {
    std::string text;
    for (int col = 1; col <= 40; ++col) {
        int x0 = 8 * (col - 1), y0 = 8 * (row - 1);
        char found = '?';
        // The lowest matching code wins if two glyphs look the same.
        for (int c = 32; c < 127; ++c) {
            if (glyphMatches(frame, x0, y0, colour, c)) {
                found = char(c);
                break;
            }
        }
        text.push_back(found);
    }
    return text;
}

std::map<std::string, std::string> directoryContents(const fs::path& dir) {
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // Links are tested first, because is_directory follows them and a link to nothing has no
        // text to read.
        if (e.is_symlink())
            contents[name] = "symlink to " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            contents[name] = "directory";
        else
            contents[name] = readText(e.path());
    }
    return contents;
}

TestMount::~TestMount() {
    // A lazy unmount works even while the current directory is still inside the mount, as it can
    // be until TearDown.
    if (!mounted.empty())
        ::umount2(mounted.c_str(), MNT_DETACH);
}

bool TestMount::tmpfs(const fs::path& at, int64_t bytes) {
    std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why = std::string("mounting a tmpfs is not allowed here: ") + std::strerror(errno);
        return false;
    }
    mounted = at;
    return true;
}

bool TestMount::readOnly(const fs::path& at) {
    if (::mount(at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why = std::string("a bind mount is not allowed here: ") + std::strerror(errno);
        return false;
    }
    // Set before the remount, so that the destructor takes the bind mount away even if making it
    // read-only fails.
    mounted = at;
    if (::mount(nullptr, at.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        why = std::string("remounting read-only is not allowed here: ") + std::strerror(errno);
        return false;
    }
    return true;
}

void fillDisk(const fs::path& dir) {
    int fd = ::open((dir / "FILLER.BIN").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    std::vector<char> block(4096, 'x');
    // Whole pages first, then single bytes into whatever the last page has left.
    for (size_t size : {block.size(), size_t{1}}) {
        while (::write(fd, block.data(), size) == ssize_t(size)) {
        }
    }
    ::close(fd);
}

void KeyHost::keyPollEmpty(Machine& m) {
    // Eight frames are kept; a ninth empty poll counts as a program stuck waiting.
    if (framesAtPolls.size() >= 8)
        platformFailure("the program kept waiting for keys");
    framesAtPolls.push_back(screenFrame(m));
    m.keyboard.push(characterKey(keys::enter));
}

void AnsiWriter::SetUp() {
    startDir = fs::current_path();
    freshMachine(host, MouseSetup::installed);
    resetMouse();
    showPointer(); // as the preview shows it between its passes
    ASSERT_TRUE(setVideoMode(VideoMode::colour320x200));

    paletteLastIndex = 255;
    brightestIndex = 255; // no cell uses it, so text drawn in it stands out
    darkestIndex = 0;
    CandidateTable[0] = {{0, 0, 0}, 0, 0, 1};
    ColourMatch[0] = 0;
    PaletteMode = 1;
    ViewState = {0, 1, 39, 24, 0, 0, 0, 0};
    pictureName = "CAT";
    capture();
    enterWork();
}

void AnsiWriter::TearDown() {
    ::chdir(startDir.c_str());
    MachineTest::TearDown();
}

int16_t AnsiWriter::indexFor(Cell c) {
    if (c.f == 0 && c.b == 0 && c.s == 1)
        return 0;
    auto key = std::make_tuple(c.f, c.b, c.s);
    auto found = indexOfCell.find(key);
    if (found != indexOfCell.end())
        return found->second;
    auto index = int16_t(indexOfCell.size() + 1);
    // Index 255 is kept for text, which leaves 1 to 254 for cells other than black; a 255th
    // distinct one is reported.
    if (index >= brightestIndex)
        ADD_FAILURE() << "more distinct cells than colour indices";
    indexOfCell[key] = index;
    CandidateTable[index] = {{0, 0, 0}, c.f, c.b, c.s};
    ColourMatch[index] = index;
    return index;
}

void AnsiWriter::placeCells(const std::vector<Cell>& cells, int col, int row) {
    std::fill(picture.begin(), picture.end(), 0);
    // In the order of the file, whose lines leave out column 79.
    int at = row * 79 + col;
    for (const Cell& c : cells) {
        // Position 78 is the last cell of row 0; position 79 gives 79 / 79 = 1 and 79 % 79 = 0,
        // the first pixel of row 1.
        picture[(at / 79) * 320 + at % 79] = uint8_t(indexFor(c));
        ++at;
    }
    capture();
}

void AnsiWriter::capture() {
    Machine& m = machine();
    std::copy(picture.begin(), picture.end(), m.video.frame.begin());
    // saveRect reads the screen, so the picture has to be in the frame first; the redraw then puts
    // the preview there.
    saveRect(0, 0, 319, 199, PictureCapture);
    hidePointer();
    redrawPreview();
    showPointer();
}

void AnsiWriter::enterWork() {
    ASSERT_EQ(::chdir(dir.work.c_str()), 0) << std::strerror(errno);
}
