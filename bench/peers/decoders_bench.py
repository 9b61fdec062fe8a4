#!/usr/bin/python3
"""tesseragrapher convert against the format's own decoder brought to the same size, as whole
processes, by turns in one run: what is left for the program beside the decoding.

    decoders_bench.py BUILD PICTURES [--runs N]

PICTURES is the folder make_pictures.sh fills. The decoders (packages webp and
libjpeg-turbo-progs) decode to the size the program's readers decode to before scaling (WebP
by libwebp's scaler to the largest halving still covering the 320 x 200 screen's fit of the
picture, JPEG by the DCT's eighths likewise) and write PPM to /dev/null:

    dwebp PICTURE -scale W H -ppm -o /dev/null
    djpeg -scale 1/8 -outfile /dev/null PICTURE

Printed: medians of wall and processor time, ours over the decoder's, and the goal (1.02x).
"""

import argparse
import os
import shutil
import statistics
import sys

sys.dont_write_bytecode = True  # no compiled module left in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from runs import run_once  # noqa: E402

# Picture, and the decoder's command for it (the picture's path last).
DECODERS = {
    "photo-1920x1080.webp": ["dwebp", "-scale", "480", "270", "-ppm", "-o", "/dev/null"],
    "photo-4000x3000.webp": ["dwebp", "-scale", "500", "375", "-ppm", "-o", "/dev/null"],
    "photo-8000x8000.jpg": ["djpeg", "-scale", "1/8", "-outfile", "/dev/null"],
}
GOAL = 1.02


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("pictures")
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    for tool, package in (("dwebp", "webp"), ("djpeg", "libjpeg-turbo-progs")):
        if shutil.which(tool) is None:
            sys.exit(f"decoders_bench: missing {tool}: apt-get install {package}")
    program = os.path.join(os.path.abspath(args.build), "tesseragrapher")
    launcher = os.path.join(os.path.abspath(args.build), "peak_memory")
    samples = {(p, n): [] for p in DECODERS for n in ("ours", "decoder")}
    load_before = os.getloadavg()
    for round_ in range(args.runs):
        for picture, decoder in DECODERS.items():
            path = os.path.join(args.pictures, picture)
            argv = {"ours": [program, "convert", "-o", "-", path],
                    "decoder": [shutil.which(decoder[0]), *decoder[1:], path]}
            order = ["ours", "decoder"] if round_ % 2 == 0 else ["decoder", "ours"]
            if decoder[0] == "dwebp":  # dwebp takes the file first
                argv["decoder"] = [shutil.which("dwebp"), path, *decoder[1:]]
            for name in order:
                ms, cpu, _, status = run_once(launcher, argv[name], quiet=True)
                if status != 0:
                    sys.exit(f"decoders_bench: {name} failed on {picture}")
                samples[(picture, name)].append((ms, cpu))
    load_after = os.getloadavg()
    print(f"{args.runs} rounds; load {load_before[0]:.1f} before, {load_after[0]:.1f} after")
    print()
    print("| picture | decoder | ours | decoder's | ours / decoder | goal | processor: ours,"
          " decoder |")
    print("|---|---|---|---|---|---|---|")
    for picture, decoder in DECODERS.items():
        ms = {n: statistics.median(s[0] for s in samples[(picture, n)]) for n in ("ours", "decoder")}
        cpu = {n: statistics.median(s[1] for s in samples[(picture, n)])
               for n in ("ours", "decoder")}
        ratio = ms["ours"] / ms["decoder"]
        print(f"| {picture} | `{' '.join(decoder[:4])}` | {ms['ours']:.1f} ms | "
              f"{ms['decoder']:.1f} ms | {ratio:.3f}x | {GOAL}x: "
              f"{'met' if ratio <= GOAL else 'missed'} | {cpu['ours']:.1f}, {cpu['decoder']:.1f} ms |")


if __name__ == "__main__":
    main()
