#!/usr/bin/python3
"""instructions.py BUILD PICTURES: the instructions (valgrind's callgrind, repeatable where wall
times move by a fifth from run to run) of the bare giflib decode, readgif and a whole
conversion through the headless host (its own and readgif's) on each benchmark picture."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

PICTURES = ["plasma-320x200", "plasma-1920x1080", "rose-1643x1080", "plasma-8000x8000",
            "gradient-1920x1080", "gradient-8000x8000"]
SCRIPT = "key Enter\ntext P\nkey Enter\nkey F1\nkey F4\nkey Esc\nkey Esc\nkey Enter\n"


def instructions(command, directory):
    """The instructions of the command and of every program it starts."""
    logs = tempfile.mkdtemp(prefix="callgrind-")
    run = subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes",
                          "--callgrind-out-file=/dev/null",
                          f"--log-file={logs}/%p.log"] + command,
                         cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         check=False)
    reports = ""
    for name in os.listdir(logs):
        with open(os.path.join(logs, name), encoding="utf-8", errors="replace") as log:
            reports += log.read()
    shutil.rmtree(logs)
    counts = [int(n.replace(",", "")) for n in re.findall(r"Collected : ([\d,]+)", reports)]
    if run.returncode != 0 or not counts:
        sys.exit(f"instructions.py: {command[0]} failed:\n{reports[-2000:]}")
    return sum(counts)


def main():
    if len(sys.argv) != 3:
        sys.exit("Usage: instructions.py BUILD PICTURES")
    build, pictures = (os.path.abspath(a) for a in sys.argv[1:])
    work = tempfile.mkdtemp(prefix="readgif-instructions-")
    with open(os.path.join(work, "conversion.txt"), "w", encoding="ascii") as script:
        script.write(SCRIPT)
    print(f"{'picture':<19} {'bare':>14} {'readgif':>14} {'':>6} {'conversion':>14} {'':>6}")
    for name in PICTURES:
        picture = os.path.join(pictures, name + ".gif")
        if not os.path.exists(picture):
            print(f"{name:<19} (no picture)")
            continue
        link = os.path.join(work, "P.GIF")
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(picture, link)
        bare = instructions([os.path.join(build, "gif_bare_decode"), picture], work)
        readgif = instructions([os.path.join(build, "readgif"), picture], work)
        conversion = instructions([os.path.join(build, "tesseragrapher-headless"),
                                   "conversion.txt"], work)
        os.remove(os.path.join(work, "P.ANS"))
        print(f"{name:<19} {bare:>14,} {readgif:>14,} {readgif / bare:>5.3f}x "
              f"{conversion:>14,} {conversion / bare:>5.3f}x")
    shutil.rmtree(work)


main()
