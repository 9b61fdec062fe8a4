"""Makes the pictures the reader tests need that no test folder holds, with Pillow.

Usage: make_pictures.py SOURCE.PNG OUTDIR

From SOURCE.PNG (an RGB photograph-like picture) writes into OUTDIR:
  lossless.webp  lossless WebP of the same pixels
  lossy.webp     lossy WebP
  alpha.webp     lossless WebP with an alpha ramp
  anim.webp      an animation of two frames, the first SOURCE's pixels
  progressive.jpg, grey.jpg, cmyk.jpg   JPEG variants
  palette8.bmp   8-bit palette BMP of SOURCE quantized to 200 colours
  few.png        truecolour PNG of SOURCE quantized to 100 colours
  rgb.tif, palette.tif, alpha.tif, grey16.tif   TIFF variants (LZW, palette, RGBA, 16-bit)
"""

import os
import sys

from PIL import Image


def main():
    source, out = sys.argv[1], sys.argv[2]
    im = Image.open(source).convert("RGB")
    im.save(os.path.join(out, "lossless.webp"), lossless=True)
    im.save(os.path.join(out, "lossy.webp"), quality=80)
    alpha = im.copy()
    ramp = Image.linear_gradient("L").resize(im.size)
    alpha.putalpha(ramp)
    alpha.save(os.path.join(out, "alpha.webp"), lossless=True)
    second = im.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    im.save(os.path.join(out, "anim.webp"), save_all=True, append_images=[second],
            lossless=True, duration=100)
    im.save(os.path.join(out, "progressive.jpg"), progressive=True, quality=90)
    im.convert("L").save(os.path.join(out, "grey.jpg"), quality=90)
    im.convert("CMYK").save(os.path.join(out, "cmyk.jpg"), quality=90)
    im.quantize(200).save(os.path.join(out, "palette8.bmp"))
    im.quantize(100).convert("RGB").save(os.path.join(out, "few.png"))
    im.save(os.path.join(out, "rgb.tif"), compression="tiff_lzw")
    im.quantize(64).save(os.path.join(out, "palette.tif"))
    alpha.save(os.path.join(out, "alpha.tif"))
    grey = im.convert("L").point(lambda v: v)
    Image.frombytes("I;16", im.size,
                    bytes(b for v in grey.getdata() for b in (v * 3 & 255, v))
                    ).save(os.path.join(out, "grey16.tif"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
