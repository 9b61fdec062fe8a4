"""pyte, a terminal emulator, reading ANSI pictures by ANSI.SYS's rules: the reader the ANSI
tests hold every file to. Also what the checkers share: ansilove's rendering of a file, colours
compared within a tolerance, and how complaints are printed."""

import subprocess
import struct

import pyte

# Text-attribute order 0..7 as the colour names pyte gives to ANSI colours.
ATTRIBUTE_NAMES = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]
# The VGA's 16 text colours in attribute order.
ATTRIBUTE_RGB = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]


class AnsiSysScreen(pyte.Screen):
    """pyte as ANSI.SYS reads colours, with the one rule the files rely on: background codes
    48..55, which the writer gives bright full blocks, are ignored (ANSI.SYS and ansilove
    ignore them; pyte would take 48 for the start of an extended colour and drop what
    follows). A sequence left with no code changes nothing, where pyte would reset."""

    def select_graphic_rendition(self, *attrs, **kwargs):
        kept = [a for a in attrs if not 48 <= a <= 55]
        if attrs and not kept:
            return
        super().select_graphic_rendition(*kept, **kwargs)


class AnsiArtScreen(AnsiSysScreen):
    """AnsiSysScreen with the rest of what ANSI art files use: ESC[s and ESC[u save and restore
    the cursor's position (only the position, as in ANSI.SYS), and ESC[2J also moves the cursor
    home."""

    saved_position = (0, 0)

    def save_position(self, *args, **kwargs):
        self.saved_position = (self.cursor.x, self.cursor.y)

    def restore_position(self, *args, **kwargs):
        self.cursor.x, self.cursor.y = self.saved_position

    def erase_in_display(self, how=0, *args, **kwargs):
        super().erase_in_display(how, *args, **kwargs)
        if how == 2:
            self.cursor_position()


class AnsiArtStream(pyte.Stream):
    csi = dict(pyte.Stream.csi, s="save_position", u="restore_position")


def picture_part(data):
    """The bytes a viewer shows: up to the end-of-file mark (byte 26) that ends the text before
    a SAUCE record, and without the record."""
    if len(data) >= 128 and data[-128:-121] == b"SAUCE00":
        data = data[:-128]
    end = data.find(b"\x1a")
    return data if end < 0 else data[:end]


def sauce_width(data):
    """The width a SAUCE record gives a character picture, or 80."""
    if len(data) >= 128 and data[-128:-121] == b"SAUCE00":
        record = data[-128:]
        width = struct.unpack("<H", record[96:98])[0]
        if record[94] == 1 and record[95] <= 2 and width > 0:
            return width
    return 80


def read_picture(data, rows):
    """The screen an ANSI art file leaves, as wide as its SAUCE record says and `rows` tall."""
    screen = AnsiArtScreen(sauce_width(data), rows)
    AnsiArtStream(screen).feed(picture_part(data).decode("cp437"))
    return screen


def cell_colours(cell):
    """A pyte cell's foreground and background in text-attribute order, as ANSI.SYS shows them:
    the reset colours are light grey on black, and bold makes the foreground bright."""
    fg = 7 if cell.fg == "default" else ATTRIBUTE_NAMES.index(cell.fg)
    bg = 0 if cell.bg == "default" else ATTRIBUTE_NAMES.index(cell.bg)
    return fg + (8 if cell.bold else 0), bg


def run_ansilove(path, rows, png):
    """Renders an ANSI file to a PNG with ansilove, in its 80 x 50 font for 50 rows; the run
    (its status and standard error)."""
    font = ["-f", "80x50"] if rows == 50 else []
    return subprocess.run(["ansilove", "-q", "-t", "ans"] + font + [path, "-o", png],
                          capture_output=True, text=True)


def channel_difference(p, q):
    """The largest difference between two colours in any one channel."""
    return max(abs(x - y) for x, y in zip(p, q))


def print_complaints(complaints, most=20, prefix=""):
    """Prints the first complaints and how many more there are; whether there were any."""
    for line in complaints[:most]:
        print(prefix + line)
    if len(complaints) > most:
        print("%s... and %d more" % (prefix, len(complaints) - most))
    return bool(complaints)
