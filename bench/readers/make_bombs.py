#!/usr/bin/python3
"""Makes small files that claim large pictures (decompression bombs), once, into a folder.

    make_bombs.py FOLDER

Each is a file a picture reader might spend far more memory on than its bytes justify:
- tiff-rgba16-deflate-5792.tif: 16-bit RGBA, 5792 x 5792, one deflate strip of 268 MB of
  zeros (some 260 KB);
- png-rgba16-deflate-5792.png: the same picture as a non-interlaced PNG, and
  png-interlaced-rgba16-5792.png interlaced (which is held whole);
- jpeg-progressive-cmyk-5792.jpg: a progressive CMYK JPEG of 8 x 8 whose frame header claims
  5792 x 5792 (under 1 KB);
- bmp-rle8-5792.bmp: an 8-bit run-length BMP of 5792 x 5792 that ends at once;
- webp-lossless-5792.webp: a lossless WebP of one colour, 5792 x 5792 (38 bytes);
- gif-65535.gif: a GIF of 65,535 x 65,535 whose image data is one colour (1.6 MB);
- png-interlaced-rgb-4000.png: an interlaced 8-bit RGB PNG of 4000 x 4000 of one colour, 48 MB
  held whole from some 50 KB: the largest picture a small file may still give.
"""

import io
import os
import struct
import sys
import zlib

from PIL import Image

SIDE = 5792


def deflated_zeros(count, level=9):
    """count zero bytes through zlib, a block at a time, so that they are never all held."""
    z = zlib.compressobj(level)
    block = bytes(1 << 20)
    parts = []
    while count > 0:
        n = min(count, len(block))
        parts.append(z.compress(block[:n]))
        count -= n
    parts.append(z.flush())
    return b"".join(parts)


def tiff(data, width, height):
    entries = []
    count = 11
    bits_at = 8 + 2 + 12 * count + 4
    data_at = bits_at + 8

    def entry(tag, kind, n, value):
        entries.append(struct.pack("<HHI", tag, kind, n) + value)

    short = lambda v: struct.pack("<HH", v, 0)  # noqa: E731
    long_ = lambda v: struct.pack("<I", v)  # noqa: E731
    entry(256, 4, 1, long_(width))
    entry(257, 4, 1, long_(height))
    entry(258, 3, 4, long_(bits_at))
    entry(259, 3, 1, short(8))  # deflate
    entry(262, 3, 1, short(2))  # RGB
    entry(273, 4, 1, long_(data_at))
    entry(277, 3, 1, short(4))
    entry(278, 4, 1, long_(height))  # one strip
    entry(279, 4, 1, long_(len(data)))
    entry(284, 3, 1, short(1))
    entry(338, 3, 1, short(2))  # unassociated alpha
    return (b"II*\0" + long_(8) + struct.pack("<H", count) + b"".join(entries) + long_(0)
            + struct.pack("<4H", 16, 16, 16, 16) + data)


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(width, height, interlaced, data):
    header = struct.pack(">IIBBBBB", width, height, 16, 6, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data)
            + chunk(b"IEND", b""))


def gif(side):
    """One image of side x side in colour 0, LZW codes of 12 bits never reset: after the
    table fills, each code stands for the longest run made so far... kept simple here as the
    clear code and runs of growing length, which giflib reads back as the one colour."""
    # Minimum code size 2: clear is 4, end is 5. A stream of codes each extending the previous
    # run of zeros by one (the classic KwKwK case) grows the dictionary to 4095 entries; then
    # the longest entry (4091 zeros) is repeated, 12 bits a code, until the pixels are covered.
    bits, out, width = 0, bytearray(), 3
    acc = 0

    def emit(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 255)
            acc >>= 8
            bits -= 8

    pixels = side * side
    emit(4)
    emit(0)
    covered, next_code, run = 1, 6, 1
    while next_code < 4096 and covered < pixels:
        # the code about to be made: the previous run plus one zero
        emit(next_code)
        run += 1
        covered += run
        next_code += 1
        if next_code == (1 << width) and width < 12:
            width += 1
    longest = 4095
    while covered < pixels:
        emit(longest)
        covered += run
    emit(5)
    if bits:
        out.append(acc & 255)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        piece = out[i:i + 255]
        blocks += bytes([len(piece)]) + piece
    head = b"GIF87a" + struct.pack("<HHBBB", side, side, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    image = b"," + struct.pack("<HHHHB", 0, 0, side, side, 0) + b"\x02" + bytes(blocks) + b"\0"
    return head + image + b";"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    strip = SIDE * SIDE * 8
    made = {}
    path = lambda name: os.path.join(folder, name)  # noqa: E731
    if not os.path.exists(path("tiff-rgba16-deflate-5792.tif")):
        zeros = deflated_zeros(strip)
        made["tiff-rgba16-deflate-5792.tif"] = tiff(zeros, SIDE, SIDE)
        rows = deflated_zeros(SIDE * (SIDE * 8 + 1))  # a filter byte a row, none filtered
        made["png-rgba16-deflate-5792.png"] = png(SIDE, SIDE, False, rows)
        made["png-interlaced-rgba16-5792.png"] = png(SIDE, SIDE, True, rows)
    if not os.path.exists(path("jpeg-progressive-cmyk-5792.jpg")):
        b = io.BytesIO()
        Image.new("CMYK", (8, 8), (10, 20, 30, 40)).save(b, "JPEG", progressive=True, quality=50)
        jpeg = bytearray(b.getvalue())
        at = jpeg.find(b"\xff\xc2")
        jpeg[at + 5:at + 9] = struct.pack(">HH", SIDE, SIDE)
        made["jpeg-progressive-cmyk-5792.jpg"] = bytes(jpeg)
    if not os.path.exists(path("bmp-rle8-5792.bmp")):
        palette = b"\0\0\0\0" * 256
        dib = struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE, 1, 8, 1, 2, 2835, 2835, 256, 0)
        start = 14 + 40 + len(palette)
        made["bmp-rle8-5792.bmp"] = (b"BM" + struct.pack("<IHHI", start + 2, 0, 0, start) + dib
                                     + palette + b"\0\1")
    if not os.path.exists(path("webp-lossless-5792.webp")):
        b = io.BytesIO()
        Image.new("RGB", (SIDE, SIDE), (200, 30, 30)).save(b, "WEBP", lossless=True, method=0)
        made["webp-lossless-5792.webp"] = b.getvalue()
    if not os.path.exists(path("png-interlaced-rgb-4000.png")):
        side = 4000
        header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 1)
        # Adam7's seven passes: each row of a pass a filter byte and its pixels, all zero.
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4),
                  (1, 0, 2, 2), (0, 1, 1, 2)]
        z = zlib.compressobj(9)
        data = []
        for x0, y0, dx, dy in passes:
            width, height = (side - x0 + dx - 1) // dx, (side - y0 + dy - 1) // dy
            data.append(z.compress(bytes(width * 3 + 1) * height))
        data.append(z.flush())
        made["png-interlaced-rgb-4000.png"] = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                                               + chunk(b"IDAT", b"".join(data))
                                               + chunk(b"IEND", b""))
    if not os.path.exists(path("gif-65535.gif")):
        made["gif-65535.gif"] = gif(65535)
    for name, data in made.items():
        with open(path(name) + ".part", "wb") as f:
            f.write(data)
        os.replace(path(name) + ".part", path(name))
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
