#!/usr/bin/python3
"""tesseragrapher convert against its peers on the same pictures, in one interleaved run.

    peers_bench.py BUILD PICTURES [--runs N] [--cpus 2,3] [--only NAME...] [--before PROGRAM]
    peers_bench.py BUILD PICTURES --instructions [--only NAME...] [--before PROGRAM]

BUILD is the build folder (its tesseragrapher, and its peak_memory, which starts each run),
PICTURES the folder make_pictures.sh fills. Each round
runs every program on every picture, the programs' order turned by one each round, so that
the machine's load falls on all of them alike; the figures are medians over the rounds. The
peers, each as its own users would call it for a picture of about the same size:

    chafa -f symbols -c 16 --size 79x50 PICTURE          (package chafa)
    img2txt -W 79 -H 50 -f ansi PICTURE                   (package caca-utils)
    vipsthumbnail -s 320x200 -o OUT.jpg PICTURE           (package libvips-tools)

and ours, `tesseragrapher convert -o - PICTURE`. The outputs go to /dev/null (vipsthumbnail's
file to a temporary folder). Printed: each program's median wall time, processor time (user
and system, its threads' and children's included) and peak resident set (ru_maxrss, from
peak_memory, whose own few pages are all a child's peak carries of its parent), the best peer, our time over the best peer's and the goal
(at most 0.5x for the 320 x 200 GIF, JPEG and PNG, 0.6x for every PNG from 1920 x 1080 up,
0.7x for the others), and the
machine's load before and after. --cpus pins the run (and so every program) to those
processors; the peers' worker threads then share them as ours would.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no compiled module left in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from runs import run_once  # noqa: E402

PICTURES = [
    "photo-320x200.gif", "photo-320x200.jpg", "photo-320x200.png", "photo-320x200.webp",
    "busy-640x480.gif", "busy-640x480.jpg", "busy-640x480.png", "busy-640x480.webp",
    "photo-1920x1080.gif", "photo-1920x1080.jpg", "photo-1920x1080.png", "photo-1920x1080.webp",
    "photo-4000x3000.gif", "photo-4000x3000.jpg", "photo-4000x3000.png", "photo-4000x3000.webp",
    "photo-8000x8000.jpg", "photo-8000x8000.png",
    "smooth-1920x1080.png", "smooth-4000x3000.png", "smooth-8000x8000.png",
]
PEERS = {"chafa": "chafa", "img2txt": "caca-utils", "vipsthumbnail": "libvips-tools"}


def goal(picture):
    if "320x200" in picture and not picture.endswith(".webp"):
        return 0.5
    if picture.endswith(".png"):
        return 0.7 if "640x480" in picture else 0.6
    return 0.7


def commands(program, before, picture, scratch):
    return {
        "before": [before, "convert", "-o", "-", picture],
        "ours": [program, "convert", "-o", "-", picture],
        "chafa": [shutil.which("chafa"), "-f", "symbols", "-c", "16", "--size", "79x50", picture],
        "img2txt": [shutil.which("img2txt"), "-W", "79", "-H", "50", "-f", "ansi", picture],
        "vipsthumbnail": [shutil.which("vipsthumbnail"), "-s", "320x200", "-o",
                          os.path.join(scratch, "thumbnail.jpg"), picture],
    }


def instructions(argv):
    """Instructions callgrind counts for one run of argv."""
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        sys.exit("peers_bench: --instructions needs valgrind (package valgrind)")
    result = subprocess.run([valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null", *argv],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in result.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1])
    sys.exit(f"peers_bench: callgrind counted nothing for {argv}")


def count_instructions(program, before, folder, pictures):
    print("| picture | ours | before | ours / before |" if before else "| picture | ours |")
    print("|---|---|---|---|" if before else "|---|---|")
    for p in pictures:
        path = os.path.join(folder, p)
        ours = instructions([program, "convert", "-o", "-", path])
        if before:
            then = instructions([before, "convert", "-o", "-", path])
            print(f"| {p} | {ours / 1e6:,.1f} M | {then / 1e6:,.1f} M | {ours / then:.2f}x |")
        else:
            print(f"| {p} | {ours / 1e6:,.1f} M |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("pictures")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--cpus", help="processors to pin the run to, as 2,3")
    parser.add_argument("--only", nargs="*", help="pictures to run (default: all)")
    parser.add_argument("--before", help="another tesseragrapher binary, run by turns beside ours"
                        " (a change's before and after)")
    parser.add_argument("--instructions", action="store_true",
                        help="count our instructions (and --before's) with valgrind's callgrind"
                        " instead of timing every program: the figures to compare from one change"
                        " to the next when wall times are noisy")
    args = parser.parse_args()

    missing = [f"{name} (package {package})" for name, package in PEERS.items()
               if shutil.which(name) is None]
    if missing:
        sys.exit("peers_bench: missing " + ", ".join(missing) + ": apt-get install "
                 + " ".join(PEERS[m.split()[0]] for m in missing))
    pictures = args.only or PICTURES
    for p in pictures:
        if not os.path.isfile(os.path.join(args.pictures, p)):
            sys.exit(f"peers_bench: no {p} in {args.pictures} (make_pictures.sh makes it)")
    program = os.path.join(os.path.abspath(args.build), "tesseragrapher")
    launcher = os.path.join(os.path.abspath(args.build), "peak_memory")
    for f in (program, launcher):
        if not os.access(f, os.X_OK):
            sys.exit(f"peers_bench: no {f} (build the program and the benchmarks first)")
    if args.cpus:
        os.sched_setaffinity(0, {int(c) for c in args.cpus.split(",")})

    if args.instructions:
        count_instructions(program, args.before, args.pictures, pictures)
        return
    names = ["ours", *(["before"] if args.before else []), *PEERS]
    samples = {(p, n): [] for p in pictures for n in names}
    load_before = os.getloadavg()
    with tempfile.TemporaryDirectory() as scratch:
        for round_ in range(args.runs):
            for p in pictures:
                argv = commands(program, args.before, os.path.join(args.pictures, p), scratch)
                turn = round_ % len(names)
                for name in names[turn:] + names[:turn]:
                    ms, cpu, kb, status = run_once(launcher, argv[name], quiet=True)
                    if status != 0:
                        sys.exit(f"peers_bench: {name} failed on {p} (status {status})")
                    samples[(p, name)].append((ms, cpu, kb))
    load_after = os.getloadavg()

    print(f"{args.runs} rounds, processors {args.cpus or 'all'} of {os.cpu_count()}; "
          f"load {load_before[0]:.1f} before, {load_after[0]:.1f} after "
          f"(1-minute averages; 5-minute {load_before[1]:.1f}, {load_after[1]:.1f})")
    print()
    print("| picture | ours | chafa | img2txt | vipsthumbnail | ours / best peer | goal |"
          " processor time: ours, best peer | peak memory: " + ", ".join(names) + " |")
    print("|---|---|---|---|---|---|---|---|---|")
    missed = 0
    for p in pictures:
        ms, cpu, kb = ({n: statistics.median(s[i] for s in samples[(p, n)]) for n in names}
                       for i in range(3))
        best = min(PEERS, key=lambda n: ms[n])
        ratio = ms["ours"] / ms[best]
        met = ratio <= goal(p)
        missed += not met
        times = " | ".join(f"{ms[n]:.1f} ms" for n in names if n != "before")
        if args.before:
            times += f" (before: {ms['before']:.1f} ms, {ms['ours'] / ms['before']:.2f}x)"
        memory = ", ".join(f"{kb[n] / 1024:.1f}" for n in names)
        print(f"| {p} | {times} | {ratio:.2f}x {best} | {goal(p)}x: "
              f"{'met' if met else 'missed'} | {cpu['ours']:.1f}, {cpu[best]:.1f} ms | "
              f"{memory} MB |")
    print()
    print(f"{len(pictures) - missed} of {len(pictures)} goals met")


if __name__ == "__main__":
    main()
