#!/usr/bin/python3
"""What reading a picture costs: peak memory and time of `tesseragrapher convert -o - FILE` on
every file of the shared test pictures and on small files that claim large pictures.

    memory_bench.py BUILD BOMBS TESTDATA [--before PROGRAM]

BUILD is the build folder (its tesseragrapher, and its peak_memory, which starts each run),
BOMBS the folder make_bombs.py fills, TESTDATA the shared test pictures (gif/, png/, other/).
--before runs another tesseragrapher binary on the same files by turns (a change's before and
after). Printed: for each bomb its size, peak resident set (ru_maxrss), wall time and what the
program said; for the test pictures the number converted, every file whose outcome differs
between the two programs, and the largest peak. The goal: no input under 1 MB takes more
than 64 MB, and every test picture that converted before still converts.
"""

import argparse
import os
import sys

GOAL_KB = 64 * 1024
SMALL = 1 << 20


def run(launcher, argv):
    """Peak kilobytes, wall milliseconds, exit status and the first line of standard error."""
    null = os.open(os.devnull, os.O_WRONLY)
    report, into = os.pipe()
    errors_read, errors_write = os.pipe()
    try:
        actions = [(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, errors_write, 2),
                   (os.POSIX_SPAWN_DUP2, into, 3)]
        pid = os.posix_spawn(launcher, [launcher, *argv], os.environ, file_actions=actions)
        os.close(into)
        os.close(errors_write)
        into = errors_write = -1
        errors = b""
        while chunk := os.read(errors_read, 65536):
            errors += chunk
        _, status, _ = os.wait4(pid, 0)
        words = os.read(report, 200).split()
    finally:
        for fd in (null, report, into, errors_read, errors_write):
            if fd >= 0:
                os.close(fd)
    kb, wall, _ = (int(w) for w in words) if len(words) == 3 else (0, 0, 0)
    message = errors.decode(errors="replace").strip().splitlines()
    return kb, wall / 1000, os.waitstatus_to_exitcode(status), message[0] if message else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("bombs")
    parser.add_argument("testdata")
    parser.add_argument("--before", help="another tesseragrapher binary, run by turns beside ours")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    launcher = os.path.join(build, "peak_memory")
    programs = {"ours": os.path.join(build, "tesseragrapher")}
    if args.before:
        programs["before"] = os.path.abspath(args.before)
    for f in (launcher, *programs.values()):
        if not os.access(f, os.X_OK):
            sys.exit(f"memory_bench: no {f} (build the program and the benchmarks first)")

    def measure(path):
        return {name: run(launcher, [program, "convert", "-o", "-", path])
                for name, program in programs.items()}

    names = list(programs)
    print("| bomb | bytes | " + " | ".join(f"{n}: peak, time, outcome" for n in names) + " |")
    print("|---|---|" + "---|" * len(names))
    over = []
    for bomb in sorted(os.listdir(args.bombs)):
        path = os.path.join(args.bombs, bomb)
        size = os.path.getsize(path)
        m = measure(path)
        cells = []
        for n in names:
            kb, ms, status, message = m[n]
            said = message.split(": ", 2)[-1] if status else "converted"
            cells.append(f"{kb / 1024:.1f} MB, {ms:.0f} ms, {said}")
            if n == "ours" and size < SMALL and kb > GOAL_KB:
                over.append((bomb, kb))
        print(f"| {bomb} | {size} | " + " | ".join(cells) + " |")

    files = []
    for folder in ("gif", "png", "other"):
        top = os.path.join(args.testdata, folder)
        files += [os.path.join(top, f) for f in sorted(os.listdir(top))]
    converted = {n: 0 for n in names}
    largest = {n: (0, "") for n in names}
    changed = []
    for path in files:
        m = measure(path)
        for n in names:
            kb, _, status, _ = m[n]
            converted[n] += status == 0
            if kb > largest[n][0]:
                largest[n] = (kb, os.path.relpath(path, args.testdata))
        if os.path.getsize(path) < SMALL and m["ours"][0] > GOAL_KB:
            over.append((os.path.relpath(path, args.testdata), m["ours"][0]))
        if args.before and (m["ours"][2] == 0) != (m["before"][2] == 0):
            changed.append((os.path.relpath(path, args.testdata), m["before"][3], m["ours"][3]))
    print()
    print(f"test pictures: {len(files)} files")
    for n in names:
        kb, where = largest[n]
        print(f"  {n}: {converted[n]} converted, largest peak {kb / 1024:.1f} MB ({where})")
    for where, before, ours in changed:
        print(f"  outcome changed: {where}: before {before or 'converted'}; "
              f"ours {ours or 'converted'}")
    for where, kb in over:
        print(f"  over the goal: {where} under 1 MB took {kb / 1024:.1f} MB")
    print("goal met" if not over and not changed else "goal missed")
    return 1 if over or changed else 0


if __name__ == "__main__":
    sys.exit(main())
