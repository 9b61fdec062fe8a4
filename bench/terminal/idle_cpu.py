#!/usr/bin/python3
"""CPU used by the program in a terminal while it waits for the user.

Starts the program in a private tmux server, brings it to each waiting place with send-keys,
lets it settle, and measures over some seconds the processor time it takes (user + system,
from /proc), as a share of one core. tmux's own share for keeping the pane is shown beside it.
Run by hand:

    bench/terminal/idle_cpu.py [--build DIR] [--program NAME] [--seconds N] [--only NAME ...]

A waiting place is a row of SCENARIOS: its name and the keys that lead there from the start.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PICTURE = "bigintl.gif"  # 540 x 330, 256 colours: brought down to fit, as most pictures are

SCENARIOS = [
    ("title", []),
    ("prompt", [["Enter"]]),
    ("overview", [["Enter"], ["-l", "bigintl"], ["Enter"]]),
    ("preview", [["Enter"], ["-l", "bigintl"], ["Enter"], ["F1"]]),
]

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def tmux(socket, *arguments):
    return subprocess.run(["tmux", "-L", socket, *arguments], check=True, timeout=20,
                          capture_output=True, text=True).stdout


def measure(program, arguments, actions, seconds, settle, workdir):
    socket = f"tg-idle-{os.getpid()}"
    command = " ".join(["exec", "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", program,
                        *arguments])
    tmux(socket, "-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30", "-c", workdir,
         command)
    try:
        pid = int(tmux(socket, "display-message", "-p", "#{pane_pid}"))
        server = int(tmux(socket, "display-message", "-p", "#{pid}"))
        time.sleep(settle)
        for keys in actions:
            tmux(socket, "send-keys", *keys)
            time.sleep(settle)
        before, server_before = cpu_seconds(pid), cpu_seconds(server)
        start = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        return (100 * (cpu_seconds(pid) - before) / elapsed,
                100 * (cpu_seconds(server) - server_before) / elapsed)
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], timeout=20)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--program", default="tesseragrapher",
                        help="the program in the build directory (default: tesseragrapher)")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--settle", type=float, default=1.5)
    parser.add_argument("--pictures", default=os.path.join(REPO, "..", "shared", "testdata", "gif"))
    parser.add_argument("--only", nargs="*", help="the scenarios to run (default: all)")
    args = parser.parse_args()
    program = os.path.join(args.build, args.program)
    if not os.access(program, os.X_OK):
        sys.exit(f"idle_cpu: no program at {program} (build it first)")
    arguments = ["--host=terminal"] if args.program == "tesseragrapher" else []
    workdir = tempfile.mkdtemp(prefix="tg-idle-")
    try:
        shutil.copy(os.path.join(args.pictures, PICTURE), workdir)
        print(f"CPU while waiting in a terminal, % of one core, over {args.seconds:g} s each")
        print(f"{'where':16} {'program':>8} {'tmux':>9}")
        for name, actions in SCENARIOS:
            if args.only and name not in args.only:
                continue
            own, server = measure(program, arguments, actions, args.seconds, args.settle, workdir)
            print(f"{name:16} {own:7.2f}% {server:8.2f}%", flush=True)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
