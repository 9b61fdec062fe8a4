// What the ANSI writer's tests share: cells of chosen colours and characters laid out as a
// captured picture, a fresh emulated PC whose current directory is a temporary one, reading
// the 40 x 25 text grid back off the screen, and file systems mounted for the failure paths.
#pragma once

#include "platform/machine/machine.h"
#include "state/state.h"
#include "tests/support/machine_test.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// One text cell as the file should show it: foreground, background and shade code.
struct Cell {
    int16_t f, b, s;
};
constexpr Cell blackCell{0, 0, 1};

// The characters of the 40 x 25 graphics text grid, row 1..25, read from the glyphs drawn in
// `colour` (a cell that is not text reads as '?').
std::string gridRow(const Frame& frame, int row, int colour);

// Every file of a directory with its bytes, to show that a failed save left it as it was.
std::map<std::string, std::string> directoryContents(const fs::path& dir);

// A file system mounted for a test and taken away again when the test ends. Mounting needs
// the right to mount; `why` says what stood in the way when it could not be done.
class TestMount {
  public:
    TestMount() = default;
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;
    ~TestMount();
    // A tmpfs of `bytes` (rounded up to whole pages) at `at`.
    bool tmpfs(const fs::path& at, int64_t bytes);
    // `at` itself again, read-only.
    bool readOnly(const fs::path& at);
    std::string why;

  private:
    fs::path mounted;
};

// Fills the file system of `dir` to the last byte with one file, FILLER.BIN.
void fillDisk(const fs::path& dir);

// A host for the waits of a failed save: at each poll that finds no key it keeps the frame
// as it then stands and types Enter.
class KeyHost : public PollHost {
  public:
    std::vector<Frame> framesAtPolls;
    void keyPollEmpty(Machine& machine) override;
};

// A fresh machine in the 256-colour mode with the preview's tables. Cells are laid out so that
// at zoom 0 with the centre (39, 24) cell (col, row) samples picture pixel (col, row).
class AnsiWriter : public MachineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Every cell black, then `cells` placed in the order of the file from (col, row), running
    // on from column 78 into the next row; each distinct cell gets its own colour index and
    // candidate.
    void placeCells(const std::vector<Cell>& cells, int col = 0, int row = 0);
    // Every picture pixel from a function of (x, y), which at zoom 0 with the centre (39, 24)
    // is cell (col, row).
    template <typename F> void paintCells(F cellAt);
    // The captured picture (and the preview window) after the cells are placed.
    void capture();
    // chdir into dir.work (again after a mount there, so that the mount is what the program sees)
    void enterWork();

    std::string saved(const std::string& name) const { return readText(dir.work / name); }

    TempDir dir;
    KeyHost host;
    fs::path startDir;
    Frame picture = Frame(320 * 200, 0);

    // The colour index of a cell: 0 for black, a new one for each other cell.
    int16_t indexFor(Cell c);

  private:
    std::map<std::tuple<int16_t, int16_t, int16_t>, int16_t> indexOfCell;
};

template <typename F> void AnsiWriter::paintCells(F cellAt) {
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            picture[y * 320 + x] = uint8_t(indexFor(cellAt(x, y)));
    }
    capture();
}
