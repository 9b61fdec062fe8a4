"""Pillow's reading of a picture, as a second opinion on the picture readers.

Usage: pillow_pixels.py OUTDIR FILE...

For each FILE that Pillow reads, writes OUTDIR/NAME (NAME the file's name): the width and the height (4 bytes each, little-endian), then the pixels as red,
green and blue bytes, row by row, under the readers' rules: 16-bit samples cut to their top
8 bits, every transparent or partly transparent pixel composited onto black. For a picture
Pillow reads as palette indices it also writes OUT.idx (the indices, a byte each) and NAME.pal
(the palette, three bytes an entry, as stored in the file), and NAME.zero (the colour index 0
shows, three bytes, under the same rules).

A file Pillow cannot read leaves no NAME.
"""

import os
import struct
import sys

from PIL import Image


def onto_black(rgba):
    return bytes((c * a + 127) // 255 for r, g, b, a in rgba for c in (r, g, b))


def png_grey_key(path, im):
    """Pillow compares a low-depth grey's tRNS value with the samples spread to 8 bits."""
    key = im.info.get("transparency")
    with open(path, "rb") as f:
        head = f.read(26)
    if head[:8] == b"\x89PNG\r\n\x1a\n" and head[25] == 0 and isinstance(key, int):
        depth = head[24]
        if depth < 8:
            return key * (255 // ((1 << depth) - 1))
    return key


def pixels(path, im):
    if im.mode == "L" and "transparency" in im.info:
        key = png_grey_key(path, im)
        return bytes(0 if v == key else v for v in im.getdata() for _ in range(3))
    transparent = "transparency" in im.info or im.mode in ("RGBA", "LA", "PA")
    if im.mode in ("I", "I;16", "I;16B"):
        key = im.info.get("transparency")
        out = bytearray()
        for v in im.getdata():
            grey = 0 if v == key else v >> 8
            out += bytes((grey, grey, grey))
        return bytes(out)
    if transparent:
        return onto_black(im.convert("RGBA").getdata())
    return im.convert("RGB").tobytes()


def read(path, out):
    try:
        with Image.open(path) as im:
            im.load()
            data = pixels(path, im)
            with open(out, "wb") as f:
                f.write(struct.pack("<II", *im.size) + data)
            if im.mode == "P":
                with open(out + ".idx", "wb") as f:
                    f.write(im.tobytes())
                with open(out + ".pal", "wb") as f:
                    f.write(bytes(im.palette.palette))
                zero = im.crop((0, 0, 1, 1))
                zero.putpixel((0, 0), 0)
                with open(out + ".zero", "wb") as f:
                    f.write(pixels(path, zero))
    except Exception:
        pass


def main():
    for path in sys.argv[2:]:
        read(path, os.path.join(sys.argv[1], os.path.basename(path)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
