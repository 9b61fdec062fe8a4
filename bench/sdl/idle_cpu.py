#!/usr/bin/python3
"""CPU used by the window program while it waits for the user.

Starts build/tesseragrapher in a private X server (Xvfb), brings it to each waiting place with
xdotool, lets it settle, and measures over some seconds the processor time it takes (user +
system, from /proc), as a share of one core. The X server's own share for drawing the window is
shown beside it. Run by hand:

    bench/sdl/idle_cpu.py [--build DIR] [--seconds N] [--only NAME ...]

A waiting place is a row of SCENARIOS: its name and the xdotool commands that lead there from
the start. Add a row to measure another one.
"""
import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PICTURE = "bigintl.gif"  # 540 x 330, 256 colours: brought down to fit, as most pictures are

SCENARIOS = [
    ("title", []),
    ("prompt", [["key", "Return"]]),
    ("overview", [["key", "Return"], ["type", "bigintl"], ["key", "Return"]]),
    ("overview-mouse", [["key", "Return"], ["type", "bigintl"], ["key", "Return"],
                        ["mousemove", "--window", "{window}", "200", "200"]]),
    ("preview", [["key", "Return"], ["type", "bigintl"], ["key", "Return"], ["key", "F1"]]),
]

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    ready, _, _ = select.select([read_end], [], [], 15)
    number = os.read(read_end, 32).decode().strip() if ready else ""
    os.close(read_end)
    if not number:
        server.kill()
        sys.exit("idle_cpu: Xvfb did not start (install Debian's xvfb)")
    return server, ":" + number


def xdotool(display, *arguments):
    subprocess.run(["xdotool", *arguments], env={**os.environ, "DISPLAY": display},
                   check=True, timeout=20, stdout=subprocess.DEVNULL)


def measure(program, display, server, actions, seconds, settle, workdir):
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env["DISPLAY"] = display
    run = subprocess.Popen([program], cwd=workdir, env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    try:
        window = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(run.pid)],
            env={**os.environ, "DISPLAY": display}, capture_output=True, text=True,
            timeout=20).stdout.split()[0]
        xdotool(display, "windowfocus", window)
        for action in actions:
            xdotool(display, *[word.replace("{window}", window) for word in action])
        time.sleep(settle)
        if run.poll() is not None:
            sys.exit(f"idle_cpu: the program ended early (status {run.returncode})")
        program_before, server_before = cpu_seconds(run.pid), cpu_seconds(server.pid)
        start = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        program_used = cpu_seconds(run.pid) - program_before
        server_used = cpu_seconds(server.pid) - server_before
        return 100 * program_used / elapsed, 100 * server_used / elapsed
    finally:
        run.send_signal(signal.SIGTERM)  # a quit request: the program ends as when closed
        try:
            run.wait(timeout=5)
        except subprocess.TimeoutExpired:
            run.kill()
            run.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--settle", type=float, default=1.5)
    parser.add_argument("--pictures", default=os.path.join(REPO, "..", "shared", "testdata", "gif"))
    parser.add_argument("--only", nargs="*", help="the scenarios to run (default: all)")
    args = parser.parse_args()
    program = os.path.join(args.build, "tesseragrapher")
    if not os.access(program, os.X_OK):
        sys.exit(f"idle_cpu: no program at {program} (build it first)")
    server, display = start_xvfb()
    workdir = tempfile.mkdtemp(prefix="tg-idle-")
    try:
        shutil.copy(os.path.join(args.pictures, PICTURE), workdir)
        print(f"CPU while waiting, % of one core, over {args.seconds:g} s each")
        print(f"{'where':16} {'program':>8} {'X server':>9}")
        for name, actions in SCENARIOS:
            if args.only and name not in args.only:
                continue
            own, xserver = measure(program, display, server, actions, args.seconds, args.settle,
                                   workdir)
            print(f"{name:16} {own:7.2f}% {xserver:8.2f}%", flush=True)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
