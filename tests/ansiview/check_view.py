"""Checks the show and render commands against readers that did not write them.

    check_view.py show PROGRAM FILE.ANS WORKDIR [--colors 16] [--half | --no-half]
        runs `PROGRAM show FILE.ANS` in a tmux pane, reads the pane with capture-pane -e,
        and compares every cell with the cell pyte reads from the file by ANSI.SYS's rules
        (tests/ansi/ansisys.py): the same character, the same VGA colours (a steady full block
        a blank on its colour). Where show draws halves (--half, or by default a picture in the
        8 x 8 font in 24-bit colour), each terminal row holds two lines of the picture: the upper
        as an upper half block's foreground, the lower as its background, a blank or a block
        in its exact colour and any other character between its two colours.
    check_view.py colours PROGRAM FILE.ANS WORKDIR
        runs show in a pane under each environment of COLOUR_CASES (TERM, COLORTERM, NO_COLOR,
        --colors): the codes the pane was given are of the one kind the case names (24-bit,
        the 256-colour palette, the 16 colours, none), and every cell is the file's, in its
        VGA colours (within the palette's step for 256; without colours, its character alone).
    check_view.py narrow PROGRAM FILE.ANS WORKDIR
        runs it in a pane of 60 columns: a message and status 1, not a broken picture.
    check_view.py no-pixels PROGRAM FILE.ANS WORKDIR
        runs `PROGRAM show --pixels FILE.ANS` in a pane (tmux shows no pixels): the picture as
        text, one note on standard error, and the terminal's modes as they were.
    check_view.py render PROGRAM FILE.ANS WORKDIR
        renders the file with PROGRAM and with ansilove (its 80 x 50 font for 50 lines) and
        compares each cell's average colour in the two PNGs.

Prints what differs and exits 1 when anything does.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ansi"))

import pyte  # noqa: E402
from PIL import Image  # noqa: E402

from ansisys import (ATTRIBUTE_RGB, cell_colours, channel_difference,  # noqa: E402
                     print_complaints, read_picture, run_ansilove)

FULL_BLOCK = "\u2588"
UPPER_HALF = "\u2580"

# Rows enough for any test picture and the CR LF after its last line.
PICTURE_ROWS = 60
# The largest difference of a cell's average colour, per channel, between two renderers
# whose fonts draw the same characters with slightly different dots.
AVERAGE_TOLERANCE = 24


def used_size(screen):
    """The rows and columns that hold anything other than an untouched blank."""
    rows = columns = 0
    for r in range(screen.lines):
        for c in range(screen.columns):
            cell = screen.buffer[r][c]
            if cell.data != " " or cell.bg != "default":
                rows, columns = max(rows, r + 1), max(columns, c + 1)
    return rows, columns


# ANSI colour order (red before blue) as text-attribute order.
ATTRIBUTE_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


class PaneScreen(pyte.Screen):
    """pyte reading what capture-pane gives, with the 16 colour codes as the VGA's colours:
    30..37 and 40..47 dark, 90..97 and 100..107 bright (pyte would give 90..97 bold and keep
    that bold after a 30..37). The levels of a 24-bit colour stay levels."""

    def select_graphic_rendition(self, *attrs, **kwargs):
        translated = []
        attrs = list(attrs)
        while attrs:
            a = attrs.pop(0)
            if a in (38, 48) and attrs[:1] == [2]:
                # A 24-bit colour: its levels are no colour codes, whatever their values.
                translated += [a] + attrs[:4]
                del attrs[:4]
                continue
            if a in (38, 48) and attrs[:1] == [5]:
                # An entry of the 256-colour palette, pyte's to look up.
                translated += [a] + attrs[:2]
                del attrs[:2]
                continue
            for base, selector, bright in ((30, 38, 0), (40, 48, 0), (90, 38, 8), (100, 48, 8)):
                if base <= a <= base + 7:
                    translated += [selector, 2] + list(ATTRIBUTE_RGB[ATTRIBUTE_OF_ANSI[a - base] + bright])
                    break
            else:
                translated.append(a)
        super().select_graphic_rendition(*translated, **kwargs)


def rgb_of_pane_colour(name, is_foreground):
    """A colour as PaneScreen read it: a 24-bit hex value, or the terminal's own."""
    if name == "default":
        return ATTRIBUTE_RGB[7] if is_foreground else ATTRIBUTE_RGB[0]
    return tuple(int(name[i:i + 2], 16) for i in (0, 2, 4))


def run_in_pane(command, columns, rows, workdir):
    """Runs a shell command in a tmux pane of this size and gives what the pane shows when it
    has ended ("status N" on its last line), and the same with colours (capture-pane -e). The
    pane says it takes 24-bit colour, as tmux does."""
    # A server of its own each time: one just killed may still hold its socket's name.
    run_in_pane.count = getattr(run_in_pane, "count", 0) + 1
    socket = "view-%d-%d" % (os.getpid(), run_in_pane.count)
    env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor")
    env.pop("TMUX", None)
    env.pop("NO_COLOR", None)
    text = capture = ""
    try:
        subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", "new-session", "-d",
                        "-x", str(columns), "-y", str(rows), "sh", "-c",
                        command + "; echo status $?; sleep 30"],
                       env=env, check=True, cwd=workdir)
        deadline = time.time() + 20
        while time.time() < deadline:
            text = tmux(socket, "capture-pane", "-p", "-t", "0")
            if "status " in text:
                break
            time.sleep(0.1)
        capture = tmux(socket, "capture-pane", "-p", "-e", "-N", "-t", "0")
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True)
    return text, capture


def check_narrow(program, path, workdir, complaints):
    """A terminal narrower than the picture gets a message in place of a broken picture."""
    text, _ = run_in_pane(program + " show " + path, 60, 10, workdir)
    lines = [line for line in text.split("\n") if line.strip()]
    # The pane wraps the message at its 60 columns, wherever the length of the picture's path
    # puts the break: a line that fills the pane goes on in the next one.
    joined = ""
    for line in lines[:-1]:
        joined += line if len(line) == 60 else line.rstrip() + " "
    if lines[-1:] != ["status 1"]:
        complaints.append("narrow: show did not end with status 1: %r" % text)
    if "columns wide and the terminal 60" not in joined:
        complaints.append("narrow: no message about the width: %r" % text)


def tmux(socket, *args):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null"] + list(args),
                          capture_output=True, text=True, check=True).stdout


def expected_colour(cell):
    """The colour a cell of the picture is seen as when shown in halves: its background for a
    blank, its foreground for a full block, else anything from the one to the other (a shade
    or a character mixes them), as (lowest, highest) per channel."""
    fg, bg = (ATTRIBUTE_RGB[i] for i in cell_colours(cell))
    if cell.data == " ":
        return bg, bg
    if cell.data == FULL_BLOCK:
        return fg, fg
    return tuple(map(min, fg, bg)), tuple(map(max, fg, bg))


def within(colour, bounds):
    low, high = bounds
    return all(lo <= x <= hi for x, lo, hi in zip(colour, low, high))


def eight_high(data, rows):
    """Whether the picture is drawn in the 8 x 8 font: the one its SAUCE record names (the
    VGA's 50-line and the EGA's 43-line screens), else the one of a 50-line picture."""
    if len(data) >= 128 and data[-128:-121] == b"SAUCE00":
        font = data[-22:].split(b"\0")[0]
        if font:
            return font.endswith(b"50") or font.endswith(b"43")
    return rows == 50


def shows_halves(extra, data, rows, pane_rows):
    """Whether show draws two lines of the picture in a terminal row for these options: asked
    for, or by default for a picture in the 8 x 8 font, in 24-bit colour, in a pane with a row
    for each two of its lines and one more."""
    if "--half" in extra:
        return True
    if "--no-half" in extra or "16" in extra:
        return False
    return eight_high(data, rows) and pane_rows > (rows + 1) // 2


def near(got, want, tolerance):
    return all(abs(g - w) <= tolerance for g, w in zip(got, want))


def check_cells(expected, pane, rows, columns, width, complaints, tolerance=0):
    for r in range(rows):
        for c in range(width):
            want, got = expected.buffer[r][c], pane.buffer[r][c]
            want_fg, want_bg = (ATTRIBUTE_RGB[i] for i in cell_colours(want))
            got_fg = rgb_of_pane_colour(got.fg, True)
            got_bg = rgb_of_pane_colour(got.bg, False)
            if c >= columns:
                # Past the picture's right edge the pane shows nothing.
                if got.data != " " or got_bg != ATTRIBUTE_RGB[0]:
                    complaints.append("show: row %d col %d past the picture holds %r on %s"
                                      % (r, c, got.data, got_bg))
                continue
            want_data = want.data
            if want.data == FULL_BLOCK:
                # A full block is a blank on the block's colour: no gaps between rows (the pictures
                # here have no blink, which keeps the block).
                want_data, want_bg = " ", want_fg
            # A blank's foreground is never seen.
            if got.data != want_data or not near(got_bg, want_bg, tolerance) or (
                    not near(got_fg, want_fg, tolerance) and want_data != " "):
                complaints.append("show: row %d col %d should be %r %s on %s, is %r %s on %s"
                                  % (r, c, want_data, want_fg, want_bg, got.data, got_fg, got_bg))


def check_halves(expected, pane, rows, columns, width, complaints):
    """Terminal row r shows lines 2r and 2r + 1: the upper as the foreground of an upper half
    block (or a blank's background where both are one colour), the lower as its background."""
    black = (ATTRIBUTE_RGB[0], ATTRIBUTE_RGB[0])
    for r in range((rows + 1) // 2):
        for c in range(width):
            got = pane.buffer[r][c]
            got_fg = rgb_of_pane_colour(got.fg, True)
            got_bg = rgb_of_pane_colour(got.bg, False)
            if c >= columns:
                if got.data != " " or got_bg != ATTRIBUTE_RGB[0]:
                    complaints.append("halves: row %d col %d past the picture holds %r on %s"
                                      % (r, c, got.data, got_bg))
                continue
            top = expected_colour(expected.buffer[2 * r][c])
            bottom = expected_colour(expected.buffer[2 * r + 1][c]) if 2 * r + 1 < rows else black
            if got.data == " ":
                shown = (got_bg, got_bg)
            elif got.data == UPPER_HALF:
                shown = (got_fg, got_bg)
            else:
                complaints.append("halves: row %d col %d holds %r" % (r, c, got.data))
                continue
            if not within(shown[0], top) or not within(shown[1], bottom):
                complaints.append("halves: row %d col %d shows %s over %s, not %s over %s"
                                  % (r, c, shown[0], shown[1], top, bottom))


def check_show(program, path, workdir, extra, complaints):
    with open(path, "rb") as f:
        data = f.read()
    expected = read_picture(data, PICTURE_ROWS)
    rows, columns = used_size(expected)
    width = max(expected.columns, columns)
    command = " ".join([program, "show"] + extra + [path])
    pane_rows = rows + 4
    text, capture = run_in_pane(command, width, pane_rows, workdir)
    if "status 0" not in text:
        complaints.append("show did not end with status 0: %r" % text[-300:])
        return
    pane = PaneScreen(width, rows + 8)  # room for the newline after the last row
    pyte.Stream(pane).feed(capture.replace("\n", "\r\n"))
    if shows_halves(extra, data, rows, pane_rows):
        check_halves(expected, pane, rows, columns, width, complaints)
        shown_rows = (rows + 1) // 2
    else:
        check_cells(expected, pane, rows, columns, width, complaints)
        shown_rows = rows
    if not pane.display[shown_rows].startswith("status 0"):
        complaints.append("show: the line below the picture is %r, not the shell's next"
                          % pane.display[shown_rows])


# Each case: the environment show runs in (TERM, COLORTERM, NO_COLOR; the rest unset), its
# options, the colours it must write, and why.
COLOUR_CASES = [
    ({"TERM": "screen", "COLORTERM": "truecolor"}, [], "24", "COLORTERM says 24-bit colour"),
    ({"TERM": "xterm-direct"}, [], "24", "a -direct terminal takes 24-bit colour"),
    ({"TERM": "xterm-256color"}, [], "256", "256 colours and no word of more"),
    ({"TERM": "linux"}, [], "16", "the Linux console has the 16 colours"),
    ({"TERM": "xterm"}, [], "16", "a plain xterm promises the 16 colours only"),
    ({"TERM": "vt100"}, [], "none", "a VT100 has no colours"),
    ({"TERM": "dumb"}, [], "none", "a dumb terminal has none"),
    ({}, [], "none", "no TERM says nothing of colours"),
    ({"TERM": "xterm-256color", "NO_COLOR": "1"}, [], "none", "NO_COLOR asks for none"),
    ({"COLORTERM": "truecolor"}, [], "24", "COLORTERM is a terminal's word, whatever TERM is"),
    ({"TERM": "dumb"}, ["--colors=24"], "24", "the option over the environment"),
    ({"TERM": "screen", "COLORTERM": "truecolor"}, ["--colors=256"], "256", "the option again"),
]

# The palette's steps (0, 95, 135, ...) lie up to 20 apart; the VGA's levels within 10 of one.
PALETTE_TOLERANCE = 10


def colour_kinds(capture):
    """The kinds of colour code in a pane's capture: 24, 256 and 16."""
    kinds = set()
    for params in re.findall(r"\x1b\[([0-9;]*)m", capture):
        numbers = [int(n) for n in params.split(";") if n]
        i = 0
        while i < len(numbers):
            n = numbers[i]
            if n in (38, 48) and numbers[i + 1:i + 2] == [2]:
                kinds.add("24")
                i += 5
                continue
            if n in (38, 48) and numbers[i + 1:i + 2] == [5]:
                kinds.add("256")
                i += 3
                continue
            if 30 <= n <= 37 or 40 <= n <= 47 or 90 <= n <= 97 or 100 <= n <= 107:
                kinds.add("16")
            i += 1
    return kinds


def check_colours(program, path, workdir, complaints):
    with open(path, "rb") as f:
        data = f.read()
    expected = read_picture(data, PICTURE_ROWS)
    rows, columns = used_size(expected)
    width = max(expected.columns, columns)
    for env, options, kind, why in COLOUR_CASES:
        setting = " ".join("%s=%s" % pair for pair in sorted(env.items()))
        command = "env -u TERM -u COLORTERM -u NO_COLOR %s %s show --no-half %s %s" % (
            setting, program, " ".join(options), path)
        case = "colours (%s %s: %s)" % (setting or "no TERM", " ".join(options), why)
        text, capture = run_in_pane(command, width, rows + 4, workdir)
        if "status 0" not in text:
            complaints.append("%s: show did not end with status 0: %r" % (case, text[-300:]))
            continue
        kinds = colour_kinds(capture)
        if kinds != (set() if kind == "none" else {kind}):
            complaints.append("%s: codes of %s, not %s" % (case, sorted(kinds) or "none", kind))
            continue
        pane = PaneScreen(width, rows + 8)
        pyte.Stream(pane).feed(capture.replace("\n", "\r\n"))
        if kind != "none":
            found = []
            check_cells(expected, pane, rows, columns, width, found,
                        PALETTE_TOLERANCE if kind == "256" else 0)
            complaints += ["%s: %s" % (case, c) for c in found[:5]]
            continue
        for r in range(rows):
            for c in range(columns):
                want, got = expected.buffer[r][c].data, pane.buffer[r][c].data
                if got != want:
                    complaints.append("%s: row %d col %d should be %r, is %r"
                                      % (case, r, c, want, got))


def check_no_pixels(program, path, workdir, complaints):
    """show --pixels in a terminal without pictures in pixels (tmux): the picture as text and
    one note, after asking the terminal; the terminal echoes and reads lines afterwards as
    before."""
    note = os.path.join(workdir, "no-pixels.err")
    command = "%s show --pixels %s 2> %s; s=$?; stty -a | tr -s ' ;\\n' '\\n\\n\\n' " \
              "| grep -x -e echo -e icanon | tr '\\n' ' '; echo; echo status $s" \
              % (program, path, note)
    text, _ = run_in_pane(command, 80, 60, workdir)
    if "status 0" not in text:
        complaints.append("no-pixels: show did not end with status 0: %r" % text[-300:])
    if "icanon echo" not in text:
        complaints.append("no-pixels: the terminal's echo and lines are not as before: %r"
                          % text[-300:])
    with open(note) as f:
        said = f.read()
    if "this terminal shows no pictures in pixels" not in said or said.count("\n") != 1:
        complaints.append("no-pixels: the note is %r" % said)
    if text.count("\u2591") < 100:
        complaints.append("no-pixels: the picture is not shown as text: %r" % text[:300])


def cell_averages(png, columns, rows, cell_height):
    image = Image.open(png).convert("RGB")
    if image.size != (8 * columns, cell_height * rows):
        raise ValueError("%s is %d x %d, not %d x %d" % (png, image.size[0], image.size[1],
                                                       8 * columns, cell_height * rows))
    pixels = image.load()
    averages = []
    for r in range(rows):
        for c in range(columns):
            total = [0, 0, 0]
            for y in range(cell_height):
                for x in range(8):
                    p = pixels[8 * c + x, cell_height * r + y]
                    for i in range(3):
                        total[i] += p[i]
            averages.append(tuple(t / (8 * cell_height) for t in total))
    return averages


def check_render(program, path, workdir, complaints):
    with open(path, "rb") as f:
        data = f.read()
    rows, columns = used_size(read_picture(data, PICTURE_ROWS))
    cell_height = 8 if rows == 50 else 16
    name = os.path.basename(path)
    ours = os.path.join(workdir, name + ".render.png")
    theirs = os.path.join(workdir, name + ".ansilove.png")
    for png in (ours, theirs):
        if os.path.exists(png):
            os.remove(png)
    run = subprocess.run([program, "render", path, "-o", ours], capture_output=True, text=True)
    if run.returncode != 0 or run.stderr:
        complaints.append("render: status %d, %s" % (run.returncode, run.stderr.strip()))
        return
    run = run_ansilove(path, rows, theirs)
    if run.returncode != 0:
        complaints.append("ansilove: status %d, %s" % (run.returncode, run.stderr.strip()))
        return
    try:
        a = cell_averages(ours, 80, rows, cell_height)
        b = cell_averages(theirs, 80, rows, cell_height)
    except ValueError as e:
        complaints.append(str(e))
        return
    worst = 0
    for i, (p, q) in enumerate(zip(a, b)):
        difference = channel_difference(p, q)
        worst = max(worst, difference)
        if difference > AVERAGE_TOLERANCE:
            complaints.append("render: row %d col %d averages %s, ansilove %s"
                              % (i // 80, i % 80, tuple(round(x) for x in p),
                                 tuple(round(x) for x in q)))
    print("render: %d cells, largest difference of an average %.1f" % (len(a), worst))


def main():
    mode, program, path, workdir = sys.argv[1:5]
    path = os.path.abspath(path)
    complaints = []
    if mode == "show":
        check_show(program, path, workdir, sys.argv[5:], complaints)
    elif mode == "colours":
        check_colours(program, path, workdir, complaints)
    elif mode == "narrow":
        check_narrow(program, path, workdir, complaints)
    elif mode == "no-pixels":
        check_no_pixels(program, path, workdir, complaints)
    else:
        check_render(program, path, workdir, complaints)
    sys.exit(1 if print_complaints(complaints) else 0)


main()
