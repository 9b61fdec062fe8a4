"""Reads a saved ANSI picture with two programs that did not write it, and compares every cell
with the cell the picture should show.

    check_ansi.py FILE.ANS EXPECTED ROWS WORKDIR

EXPECTED has one line per row of the file, each with 79 cells "F,B,S": foreground and
background in text-attribute order (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
6 brown, 7 light grey, 8..15 their bright forms) and the shade code (1 full block, 2 dark,
3 medium, 4 light shade).

1. pyte, a terminal emulator, runs the file; each cell's character, foreground, bold and
   background must be those of the expected cell.
2. ansilove renders it (the 80 x 50 font for 50 rows) to a PNG of ROWS text rows without a
   word on standard error; each cell's box must hold exactly its foreground colour, and its
   background colour too where a shade lets it show.

Prints what differs and exits 1 when anything does.
"""

import struct
import sys

import pyte
from PIL import Image

from ansisys import ATTRIBUTE_NAMES, ATTRIBUTE_RGB, AnsiSysScreen, print_complaints, run_ansilove

SHADE_CHARACTERS = {1: "\u2588", 2: "\u2593", 3: "\u2592", 4: "\u2591"}


def read_expected(path):
    rows = []
    with open(path) as f:
        for line in f:
            rows.append([tuple(int(v) for v in cell.split(",")) for cell in line.split()])
    return rows


def check_with_pyte(data, expected, complaints):
    rows = len(expected)
    # Room below the picture: the CR LF after the last row and the closing line move down.
    screen = AnsiSysScreen(80, rows + 2)
    pyte.Stream(screen).feed(data.decode("cp437"))
    for r, row in enumerate(expected):
        for c, (f, b, s) in enumerate(row):
            cell = screen.buffer[r][c]
            want_bg = ATTRIBUTE_NAMES[b] if b <= 7 else None
            # After a reset ANSI.SYS shows black: pyte's "default" background is that black.
            got_bg = "black" if cell.bg == "default" else cell.bg
            problems = []
            if cell.data != SHADE_CHARACTERS[s]:
                problems.append("character %r" % cell.data)
            if cell.fg != ATTRIBUTE_NAMES[f % 8] or cell.bold != (f >= 8):
                problems.append("foreground %s bold %s" % (cell.fg, cell.bold))
            # A bright full block covers its cell; its background is never seen.
            if want_bg is not None and got_bg != want_bg:
                problems.append("background %s" % cell.bg)
            if problems:
                complaints.append("pyte: row %d col %d should be %s: %s"
                                  % (r, c, (f, b, s), ", ".join(problems)))
        if screen.buffer[r][79].data != " ":
            complaints.append("pyte: row %d has something in column 79" % r)
    for r in range(rows, rows + 2):
        if any(screen.buffer[r][c].data != " " for c in range(80)):
            complaints.append("pyte: text below the picture in row %d" % r)


def check_with_ansilove(path, expected, workdir, complaints):
    rows = len(expected)
    png = workdir + "/ansilove.png"
    run = run_ansilove(path, rows, png)
    if run.returncode != 0 or run.stderr:
        complaints.append("ansilove: status %d, %s" % (run.returncode, run.stderr.strip()))
        return
    with open(png, "rb") as f:
        width, height = struct.unpack(">II", f.read(24)[16:24])
    cell_height = 8 if rows == 50 else 16
    if height != rows * cell_height or width != 640:
        complaints.append("ansilove: a picture of %d x %d pixels, not 640 x %d"
                          % (width, height, rows * cell_height))
        return
    pixels = Image.open(png).convert("RGB").load()
    for r, row in enumerate(expected):
        for c, (f, b, s) in enumerate(row):
            colours = {pixels[8 * c + x, cell_height * r + y]
                       for x in range(8) for y in range(cell_height)}
            want = {ATTRIBUTE_RGB[f]}
            if s != 1:
                want.add(ATTRIBUTE_RGB[b])
            if colours != want:
                complaints.append("ansilove: row %d col %d should be %s, shows %s"
                                  % (r, c, (f, b, s), sorted(colours)))


def main():
    path, expected_path, rows, workdir = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    expected = read_expected(expected_path)
    complaints = []
    if len(expected) != rows or any(len(row) != 79 for row in expected):
        complaints.append("the expected cells are not %d rows of 79" % rows)
    else:
        with open(path, "rb") as f:
            data = f.read()
        check_with_pyte(data, expected, complaints)
        check_with_ansilove(path, expected, workdir, complaints)
    sys.exit(1 if print_complaints(complaints) else 0)


if __name__ == "__main__":
    main()
