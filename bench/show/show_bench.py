"""show's time and peak memory on long ANSI pictures, for two or more builds by turns.

Usage: show_bench.py WORKDIR RUNS PROGRAM...

Makes its pictures once in WORKDIR, then runs `PROGRAM show PICTURE > /dev/null` for each
program in turn, RUNS times, and prints for each picture the median wall time and the median
peak resident memory (GNU time's) of every program, with the ratios to the first.
The pictures: the program's own 50-line save (small), and ANSI art with a colour code on every
cell of 80-column lines, of 4.5 MB and 45 MB, whose cursor goes home every 4,000 lines so that
the picture stays within the reader's 5,000 lines. Run with /usr/bin/python3.
"""

import os
import random
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SMALL = os.path.join(HERE, "..", "..", "tests", "ansiview", "pictures", "wizard-80x50.ANS")


def colour_art(path, size):
    """Lines of 80 shade characters, each with its own foreground and background code."""
    if os.path.exists(path) and os.path.getsize(path) >= size:
        return
    random.seed(1)
    parts, total, row = [], 0, 0
    while total < size:
        line = "".join("\x1b[%d;%dm%s" % (30 + random.randrange(8), 40 + random.randrange(8),
                                          chr(176 + random.randrange(3)))
                       for _ in range(80)) + "\r\n"
        row += 1
        if row % 4000 == 0:
            line += "\x1b[H"
        parts.append(line)
        total += len(line)
    with open(path, "w", encoding="latin-1") as f:
        f.write("".join(parts))


def run(program, picture):
    """Wall seconds (GNU time's start included) and peak resident kilobytes of one show. The
    memory is GNU time's figure: a child of this process would start with this process's memory
    counted, which Linux keeps across exec."""
    with open(os.devnull, "wb") as sink:
        start = time.monotonic()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", program, "show", picture],
                              stdout=sink, stderr=subprocess.PIPE, text=True)
        elapsed = time.monotonic() - start
    if done.returncode != 0:
        raise SystemExit("%s show %s: %s" % (program, picture, done.stderr))
    return elapsed, int(done.stderr.split()[-1])


def main():
    workdir, runs, programs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    os.makedirs(workdir, exist_ok=True)
    pictures = [("50-line save, 8 KB", SMALL)]
    for name, size in (("colour art, 4.5 MB", 4_500_000), ("colour art, 45 MB", 45_000_000)):
        path = os.path.join(workdir, "art-%d.ans" % size)
        colour_art(path, size)
        pictures.append((name, path))
    print("| picture | " + " | ".join("%s time | memory" % os.path.basename(os.path.dirname(p))
                                       for p in programs) + " |")
    for name, path in pictures:
        times = {p: [] for p in programs}
        memory = {p: [] for p in programs}
        for _ in range(runs):
            for p in programs:
                t, m = run(p, path)
                times[p].append(t)
                memory[p].append(m)
        cells = []
        base_t = statistics.median(times[programs[0]])
        base_m = statistics.median(memory[programs[0]])
        for p in programs:
            t, m = statistics.median(times[p]), statistics.median(memory[p])
            ratio = "" if p == programs[0] else " (%.2fx, %.2fx)" % (t / base_t, m / base_m)
            cells.append("%.1f ms | %d KB%s" % (1000 * t, m, ratio))
        print("| %s | %s |" % (name, " | ".join(cells)))


if __name__ == "__main__":
    main()
