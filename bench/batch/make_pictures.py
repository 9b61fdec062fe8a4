#!/usr/bin/python3
"""make_pictures.py DIR [COUNT]: the batch benchmark's pictures, COUNT (default 1000) different
busy 640 x 480 JPEGs, the same files on every run: soft shapes over a gradient, as a photograph's
large forms, with fine noise over all of it, as its grain and detail, so that each picture holds
thousands of colours."""
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

WIDTH, HEIGHT = 640, 480


def picture(seed):
    rng = random.Random(seed)
    # The gradient: each channel a ramp at its own angle.
    channels = []
    for _ in range(3):
        # A square of side 820 covers the picture turned any way: its corners are 400 from the
        # centre.
        ramp = Image.linear_gradient("L").resize((820, 820), Image.BILINEAR)
        ramp = ramp.rotate(rng.uniform(0, 360), Image.BILINEAR)
        left, top = (820 - WIDTH) // 2, (820 - HEIGHT) // 2
        channels.append(ramp.crop((left, top, left + WIDTH, top + HEIGHT)))
    img = Image.merge("RGB", channels)
    draw = ImageDraw.Draw(img)
    for _ in range(40):
        x, y = rng.randrange(WIDTH), rng.randrange(HEIGHT)
        w, h = rng.randrange(10, 220), rng.randrange(10, 220)
        colour = tuple(rng.randrange(256) for _ in range(3))
        if rng.random() < 0.5:
            draw.ellipse((x - w // 2, y - h // 2, x + w // 2, y + h // 2), fill=colour)
        else:
            points = [(x + rng.randrange(-w, w), y + rng.randrange(-h, h)) for _ in range(5)]
            draw.polygon(points, fill=colour)
    img = img.filter(ImageFilter.GaussianBlur(rng.uniform(1.0, 3.0)))
    # Pillow's noise is seeded from the process, so the grain comes from this picture's own
    # generator: a small tile of random bytes, repeated at offsets that differ by picture.
    tile = Image.frombytes("RGB", (64, 64), bytes(rng.randrange(256) for _ in range(64 * 64 * 3)))
    grain = Image.new("RGB", (WIDTH, HEIGHT))
    for ty in range(0, HEIGHT, 64):
        for tx in range(0, WIDTH, 64):
            grain.paste(tile.rotate(90 * rng.randrange(4)), (tx, ty))
    return Image.blend(img, ImageChops.add(img, grain, scale=2.0), 0.35)


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    os.makedirs(out, exist_ok=True)
    for i in range(count):
        name = os.path.join(out, "busy-%04d.jpg" % i)
        if not os.path.exists(name):
            picture(i).save(name, quality=90)


if __name__ == "__main__":
    main()
