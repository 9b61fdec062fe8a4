#!/usr/bin/python3
"""A batch of 1,000 busy 640 x 480 JPEGs converted at -j 1, 2, 4 and all processors, against
another build of the program and against chafa on as many processes, in one interleaved run.

    batch_bench.py BUILD PICTURES [--before PROGRAM] [--also NAME=PROGRAM]... [--runs N]
                   [--jobs 1,2,4,0] [--count N] [--out DIR]

BUILD is the build folder (its tesseragrapher, and its peak_memory, which starts each run);
PICTURES the folder of the pictures, which make_pictures.py (beside this script) fills the
first time, the same files on every machine's run. --before is another tesseragrapher binary
(a change's before); it is given an existing output folder, as older builds need one. --also
runs another program (a script that runs one, such as one that sets its environment) by turns
beside them under its own name. Each
round runs every program at every count of jobs, the programs' order turned by one each
round, so that the machine's load falls on all of them alike; the figures are medians over
the rounds. The commands, each writing every picture's ANSI picture:

    tesseragrapher convert -q -j JOBS -d OUT PICTURE...
    xargs -P JOBS -n COUNT/JOBS chafa --threads 1 -f symbols -c 16 --size 79x50 > /dev/null

The outputs go to a folder in DIR (default: the system's temporary folder); chafa's to
/dev/null, so a folder in memory (/dev/shm) leaves the disk out of the comparison. chafa is
given its share of the pictures a process (its fastest way through a batch: a
process a picture takes it twice as long) and one thread a process, as ours has; "0" jobs is
every processor this process may run on. Printed: the median wall time of each, the
processor time (user and system, children's included), the peak resident set of the largest
process (ru_maxrss), our speed-up from -j 1, our time over chafa's, and the machine's load
before and after.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no compiled module left in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from runs import run_once  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("pictures")
    parser.add_argument("--before", help="another tesseragrapher binary, run by turns beside ours")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PROGRAM",
                        help="another program taking convert's command line, run by turns too")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--jobs", default="1,2,4,0", help="counts of jobs; 0 is every processor")
    parser.add_argument("--count", type=int, default=1000, help="pictures in the batch")
    parser.add_argument("--out", help="where the outputs' folder goes (default: a temporary one)")
    args = parser.parse_args()

    chafa = shutil.which("chafa")
    if chafa is None:
        sys.exit("batch_bench: no chafa: apt-get install chafa")
    program = os.path.join(os.path.abspath(args.build), "tesseragrapher")
    launcher = os.path.join(os.path.abspath(args.build), "peak_memory")
    others = {"ours": program, **({"before": args.before} if args.before else {})}
    for also in args.also:
        name, _, path = also.partition("=")
        others[name] = path
    for f in (launcher, *others.values()):
        if not os.access(f, os.X_OK):
            sys.exit(f"batch_bench: no {f} (build the program and the benchmarks first)")
    here = os.path.dirname(os.path.abspath(__file__))
    subprocess.run(["/usr/bin/python3", os.path.join(here, "make_pictures.py"), args.pictures,
                    str(args.count)], check=True)
    pictures = sorted(os.path.join(os.path.abspath(args.pictures), p)
                      for p in os.listdir(args.pictures) if p.endswith(".jpg"))[:args.count]
    processors = len(os.sched_getaffinity(0))
    jobs = [int(j) or processors for j in args.jobs.split(",")]

    names = [*others, "chafa"]
    samples = {(j, n): [] for j in jobs for n in names}
    load_before = os.getloadavg()
    with tempfile.TemporaryDirectory(dir=args.out) as scratch:
        listing = os.path.join(scratch, "pictures.txt")
        with open(listing, "w") as f:
            f.write("".join(p + "\n" for p in pictures))
        out = os.path.join(scratch, "out")
        for round_ in range(args.runs):
            for j in jobs:
                turn = round_ % len(names)
                for name in names[turn:] + names[:turn]:
                    shutil.rmtree(out, ignore_errors=True)
                    stdin = None
                    if name == "chafa":
                        share = -(-len(pictures) // j)
                        argv = ["/usr/bin/xargs", "-P", str(j), "-n", str(share), chafa,
                                "--threads", "1", "-f", "symbols", "-c", "16", "--size", "79x50"]
                        stdin = listing
                    else:
                        os.mkdir(out)
                        argv = [others[name], "convert", "-q", "-j", str(j), "-d", out, *pictures]
                    ms, cpu, kb, status = run_once(launcher, argv, stdin)
                    if status != 0:
                        sys.exit(f"batch_bench: {name} failed at -j {j} (status {status})")
                    if name != "chafa" and len(os.listdir(out)) != len(pictures):
                        sys.exit(f"batch_bench: {name} at -j {j} wrote {len(os.listdir(out))}"
                                 f" files for {len(pictures)} pictures")
                    samples[(j, name)].append((ms, cpu, kb))
    load_after = os.getloadavg()

    print(f"{len(pictures)} pictures, {args.runs} rounds, {processors} processors, outputs in "
          f"{args.out or tempfile.gettempdir()}; "
          f"load {load_before[0]:.1f} before, {load_after[0]:.1f} after "
          f"(1-minute averages; 5-minute {load_before[1]:.1f}, {load_after[1]:.1f})")
    print()
    header = ", ".join(names)
    print("| jobs | " + " | ".join(names) + " | speed-up from -j 1 | "
          + ("ours / before | " if args.before else "")
          + f"ours / chafa | processor time: {header} | peak memory: {header} |")
    print("|---|" + "---|" * len(names) + "---|" + ("---|" if args.before else "")
          + "---|---|---|")
    median = {key: [statistics.median(s[i] for s in samples[key]) for i in range(3)]
              for key in samples}
    for j in jobs:
        wall = " | ".join(f"{median[(j, n)][0] / 1000:.3f} s" for n in names)
        speedups = []
        for n in names[:-1]:
            if jobs[0] == 1:
                speedups.append(f"{n} {median[(1, n)][0] / median[(j, n)][0]:.2f}x")
        row = f"| {j} | {wall} | {', '.join(speedups)} | "
        if args.before:
            row += f"{median[(j, 'ours')][0] / median[(j, 'before')][0]:.2f}x | "
        row += f"{median[(j, 'ours')][0] / median[(j, 'chafa')][0]:.3f}x | "
        row += ", ".join(f"{median[(j, n)][1] / 1000:.2f} s" for n in names) + " | "
        row += ", ".join(f"{median[(j, n)][2] / 1024:.1f} MB" for n in names) + " |"
        print(row)


if __name__ == "__main__":
    main()
