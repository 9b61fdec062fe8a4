"""Pillow's reading of a GIF file's first image, as a second opinion on readgif.

Usage: pillow_frame.py FILE.GIF OUT

Writes OUT: the logical screen (width x height from the file's screen descriptor) as one
colour-table index a byte, row by row, with the first image's indices at its place and 0
wherever it does not reach; and OUT.pal: the colour table the image uses (its local table if it
has one, else the global one), three bytes an entry.

Exit status: 0 when the image loads whole, 3 when it loads only with truncated data allowed
(the rows Pillow did not reach are whatever it left there), 4 when Pillow cannot read it.
"""

import struct
import sys

from PIL import Image, ImageFile

MAX_PIXELS = 16_000_000


def first_frame(path, lenient):
    ImageFile.LOAD_TRUNCATED_IMAGES = lenient
    with Image.open(path) as im:
        # The tile names the first image's place; Pillow may widen the canvas to hold an image
        # that reaches outside the logical screen, so the placement is redone here.
        x0, y0, x1, y1 = im.tile[0][1]
        im.load()
        if im.mode not in ("P", "L"):
            raise ValueError(f"first frame loaded as {im.mode}, not as indices")
        frame = im.crop((x0, y0, x1, y1))
        indices = frame.tobytes()
        palette = im.getpalette() if im.mode == "P" else None
        if palette is None:
            # Pillow drops a table that is a plain grey ramp and calls the image L.
            palette = [level for i in range(256) for level in (i, i, i)]
        return (x0, y0, x1 - x0, y1 - y0), indices, bytes(palette)


def main():
    path, out = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        header = f.read(10)
    if len(header) < 10:
        return 4
    width, height = struct.unpack("<HH", header[6:10])
    if width * height > MAX_PIXELS:
        return 4
    status = 0
    try:
        place, indices, palette = first_frame(path, lenient=False)
    except Exception:
        try:
            place, indices, palette = first_frame(path, lenient=True)
            status = 3
        except Exception:
            return 4
    left, top, frame_width, frame_height = place
    screen = Image.new("L", (width, height), 0)
    if frame_width > 0 and frame_height > 0:
        screen.paste(Image.frombytes("L", (frame_width, frame_height), indices), (left, top))
    with open(out, "wb") as f:
        f.write(screen.tobytes())
    with open(out + ".pal", "wb") as f:
        f.write(palette)
    return status


if __name__ == "__main__":
    sys.exit(main())
